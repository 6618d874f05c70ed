#include "text/normal_form.h"

#include "text/format_text.h"
#include "text/separators.h"

namespace fit {

void AssignNormalForm(std::string& out, long double x, long double y) {
  out.clear();
  AppendFormatText(out, "%6.1f", {x});
  const std::size_t yStart = out.size() + 1;
  const TSeparators& separators = Separators();
  const bool comma = separators.Thousands == "," && separators.Decimal != ",";
  out += comma ? ',' : ' ';
  AppendFormatText(out, "%6.1f", {y});
  // Y's text fills its field: one blank keeps it apart from the joining comma.
  if (comma && yStart < out.size() && out[yStart] != ' ') out.insert(yStart, 1, ' ');
}

std::string NormalForm(long double x, long double y) {
  std::string text;
  AssignNormalForm(text, x, y);
  return text;
}

}  // namespace fit
