/*
 * Formats X and Y separately, then joins them by the separators in force.
 */
#include "ui/normal_form.h"

#include "text/format_text.h"
#include "text/separators.h"

namespace fit {

std::string NormalForm(long double x, long double y) {
  std::string text = FormatText("%6.1f", {x});
  const std::string yText = FormatText("%6.1f", {y});
  const TSeparators& separators = Separators();
  if (separators.Thousands == "," && separators.Decimal != ",") {
    text += ',';
    // 1000.0 fills all six characters and so brings no blank.
    if (yText.empty() || yText.front() != ' ') text += ' ';
  } else {
    text += ' ';
  }
  text += yText;
  return text;
}

}  // namespace fit
