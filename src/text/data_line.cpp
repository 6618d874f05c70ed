#include "text/data_line.h"

#include "text/line_reader.h"

namespace fit {

std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

DataLineKind ReadDataLine(std::string_view line, long double& x, long double& y) {
  const std::string_view trimmed = TrimControls(line);
  const int p = GetNextNumber(trimmed, 1, x);
  if (p == 0) return DataLineKind::Blank;
  if (p < 0) return DataLineKind::BadX;
  const int q = GetNextNumber(trimmed, p, y);
  if (q > 0) return DataLineKind::Point;
  return q == 0 ? DataLineKind::OneNumber : DataLineKind::BadY;
}

}  // namespace fit
