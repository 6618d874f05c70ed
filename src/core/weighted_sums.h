// The sufficient statistics of a weighted straight-line fit, exact: the count of points
// and the six sums of the weights w and their products with x and y, beside ExactFitSums
// (core/exact_sums.h), which is this with every w = 1. Add and Merge commute as there.
//
//   (1,2) w 2, (3,4) w 0.5 -> N 2, Sw 2.5, Swx 3.5, Swy 6, Swxx 6.5, Swyy 16, Swxy 10
//   its text: "weighted-sums/1 2 0x5p-1 0x7p-1 0x3p1 0xdp-1 0x1p4 0x5p1"
//             (N, Sw, Swx, Swy, Swxx, Swyy, Swxy)
//
// A weight is the caller's to check (positive and finite: the data-file reader rejects
// the line of any other); x and y must be finite, or Add throws ArithError(InvalidOp).
// FromText accepts exactly the texts ToText writes for some sums, and rejects the rest,
// also a negative Sw, Swxx or Swyy and non-zero sums with N = 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/exact_sums.h"

namespace fit {

struct WeightedFitSums {
  std::uint64_t N = 0;
  ExactSum Sw, Swx, Swy, Swxx, Swyy, Swxy;

  inline void Add(long double x, long double y, long double w);
  void Merge(const WeightedFitSums& other);

  std::string ToText() const;
  static std::optional<WeightedFitSums> FromText(std::string_view text);

  friend bool operator==(const WeightedFitSums& a, const WeightedFitSums& b) = default;
};

inline void WeightedFitSums::Add(long double x, long double y, long double w) {
  const ExtendedBits bx = ExtendedBits::Of(x), by = ExtendedBits::Of(y);
  if (bx.IsInfinityOrNaN() || by.IsInfinityOrNaN()) RaiseArithError(ArithErrorKind::InvalidOp);
  const ExactTerm tx = ExactTerm::Of(x), ty = ExactTerm::Of(y), tw = ExactTerm::Of(w);
  ++N;
  Sw.AddTerm(tw);
  Swx.AddProduct(tw, tx);
  Swy.AddProduct(tw, ty);
  Swxx.AddProduct(tw, tx, tx);
  Swyy.AddProduct(tw, ty, ty);
  Swxy.AddProduct(tw, tx, ty);
}

}  // namespace fit
