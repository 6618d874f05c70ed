// The built-in points (StartX, StartY of core/points.h) as the point list the fit takes.
//   BuiltInPoints() -> {(1, 2.1), (2, 3.9), (3, 6.1), (4, 7.9), (5, 11.0)}
#pragma once

#include <cstddef>

#include "core/points.h"

namespace fit::testing {

inline TRealPointArray BuiltInPoints() {
  TRealPointArray points;
  for (std::size_t i = 0; i < StartX.size(); ++i) points.push_back({StartX[i], StartY[i]});
  return points;
}

}  // namespace fit::testing
