#include "text/data_line.h"

#include "text/line_reader.h"

namespace fit {

DataLineKind ReadDataLine(std::string_view line, long double& x, long double& y,
                          const SeparatorPair& separators) {
  const std::string_view trimmed = TrimControls(line);
  const int p = GetNextNumber(trimmed, 1, x, separators);
  if (p == 0) return DataLineKind::Blank;
  if (p < 0) return DataLineKind::BadX;
  const int q = GetNextNumber(trimmed, p, y, separators);
  if (q > 0) return DataLineKind::Point;
  return q == 0 ? DataLineKind::OneNumber : DataLineKind::BadY;
}

}  // namespace fit
