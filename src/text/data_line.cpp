/*
 * The sign of each position GetNextNumber returns decides the kind: positive continues, zero means
 * no number found, negative a bad one carrying a notice.
 */
#include "text/data_line.h"

#include <utility>

#include "text/line_reader.h"

namespace fit {

DataLineRead ReadDataLine(std::string_view line, long double& x, long double& y,
                          const SeparatorPair& separators) {
  const std::string_view trimmed = TrimControls(line);
  NumberRead p = GetNextNumber(trimmed, 1, x, separators);
  if (p.Position == 0) return {};
  if (p.Position < 0) return {DataLineKind::BadX, std::move(p.Notice)};
  // p.Position counts within trimmed, so both reads need that same view.
  NumberRead q = GetNextNumber(trimmed, p.Position, y, separators);
  if (q.Position > 0) return {DataLineKind::Point, {}};
  if (q.Position == 0) return {DataLineKind::OneNumber, {}};
  return {DataLineKind::BadY, std::move(q.Notice)};
}

}  // namespace fit
