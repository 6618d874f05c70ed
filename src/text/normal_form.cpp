#include "text/normal_form.h"

#include "base/extended.h"
#include "text/format_text.h"
#include "text/line_reader.h"
#include "text/parse_real.h"
#include "text/separators.h"

namespace fit {

void AssignNormalForm(std::string& out, const long double& x, const long double& y) {
  out.clear();
  AppendFixed(out, x, 6, 1);
  const std::size_t yStart = out.size() + 1;
  const bool comma = SeparatorBytes().RemovedThousands() == ",";
  out += comma ? ',' : ' ';
  AppendFixed(out, y, 6, 1);
  // Y's text fills its field: one blank keeps it apart from the joining comma.
  if (comma && yStart < out.size() && out[yStart] != ' ') out.insert(yStart, 1, ' ');
}

namespace {

// Whether v's one-decimal text, as the reader reads that token back, is the mark. Only
// values within a few units of the 18th digit of 1E300 can be written as a text that
// reads as the mark; the bounds leave a wide margin around them.
bool WritesAsNotANumberMark(long double v) {
  if (!(v > 9.9e299L && v < 1.01e300L)) return false;
  std::string text;
  AppendFixed(text, v, 6, 1);
  long double read = 0;
  return ParseReal(text, read) && ExtendedBits::Of(read) == ExtendedBits::Of(NotANumberMark);
}

}  // namespace

bool RewritesInNormalForm(long double x, long double y) {
  return !WritesAsNotANumberMark(x) && !WritesAsNotANumberMark(y);
}

std::string NormalForm(long double x, long double y) {
  std::string text;
  AssignNormalForm(text, x, y);
  return text;
}

}  // namespace fit
