#include "text/normal_form.h"

#include "text/format_text.h"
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

std::string NormalForm(long double x, long double y) {
  std::string text;
  AssignNormalForm(text, x, y);
  return text;
}

}  // namespace fit
