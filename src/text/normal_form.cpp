#include "text/normal_form.h"

#include "text/format_text.h"
#include "text/separators.h"

namespace fit {

void AssignNormalForm(std::string& out, const long double& x, const long double& y,
                      const SeparatorPair& separators) {
  out.clear();
  AppendFixed(out, x, 6, 1, separators);
  const std::size_t yStart = out.size() + 1;
  const bool comma = separators.Bytes().RemovedThousands() == ",";
  out += comma ? ',' : ' ';
  AppendFixed(out, y, 6, 1, separators);
  // Y's text fills its field: one blank keeps it apart from the joining comma.
  if (comma && yStart < out.size() && out[yStart] != ' ') out.insert(yStart, 1, ' ');
}

std::string NormalForm(long double x, long double y, const SeparatorPair& separators) {
  std::string text;
  AssignNormalForm(text, x, y, separators);
  return text;
}

}  // namespace fit
