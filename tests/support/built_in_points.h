// The built-in points (StartX, StartY of core/points.h) as the point list the fit takes.
//   BuiltInPoints() -> {(1, 2.1), (2, 3.9), (3, 6.1), (4, 7.9), (5, 11.0)}
// and the full-precision results table of their fit (the batch mode's default output and
// the window's "Copy results"), every value the shortest text that reads back to its bits.
#pragma once

#include <cstddef>
#include <string>

#include "core/points.h"

namespace fit::testing {

inline TRealPointArray BuiltInPoints() {
  TRealPointArray points;
  for (std::size_t i = 0; i < StartX.size(); ++i) points.push_back({StartX[i], StartY[i]});
  return points;
}

inline std::string BuiltInResultsTable() {
  return "n         5\n"
         "M         2.18\n"
         "B         -0.34000000000000000006\n"
         "R         0.99461497619645333816\n"
         "R2        0.9892589508742714405\n"
         "se_M      0.13114877048604001304\n"
         "se_B      0.4349712634186309094\n"
         "s         0.41472882706655441745\n"
         "rejected  0\n";
}

}  // namespace fit::testing
