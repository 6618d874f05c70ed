// The exchange procedure whose order SortPointsByX (core/point_order.h) gives, verbatim:
// about n^2 / 2 comparisons, the reference the fast sort is checked and measured against.
//
//   X = 2a, 2b, 2c, 1, 0  -> SortPointsByExchange -> 0, 1, 2c, 2a, 2b
#pragma once

#include <cstddef>
#include <utility>

#include "core/points.h"

namespace fit::testing {

inline void SortPointsByExchange(TRealPointArray& points) {
  const std::size_t n = points.size();
  for (std::size_t a = 0; a + 1 < n; ++a)
    for (std::size_t b = a + 1; b < n; ++b)
      if (points[b].X < points[a].X) std::swap(points[a], points[b]);
}

}  // namespace fit::testing
