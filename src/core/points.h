// The data points the program works on, and the pixel positions of a plot.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fit {

// A plain pair, trivial on purpose: TRealPoint{} and an array's new elements are zero, and
// the array is zeroed as bytes, not element by element through the x87 unit as member
// initialisers would have it. A TRealPoint declared without an initialiser holds no value
// until one is assigned.
struct TRealPoint {
  long double X;
  long double Y;
  friend bool operator==(const TRealPoint&, const TRealPoint&) = default;
};
using TRealPointArray = std::vector<TRealPoint>;

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};
using TPointArray = std::vector<TPoint>;

// The five built-in points shown at start-up; each value is the extended real nearest
// to the decimal (2.1L, not the double 2.1).
inline constexpr std::array<long double, 5> StartX = {1.0L, 2.0L, 3.0L, 4.0L, 5.0L};
inline constexpr std::array<long double, 5> StartY = {2.1L, 3.9L, 6.1L, 7.9L, 11.0L};

}  // namespace fit
