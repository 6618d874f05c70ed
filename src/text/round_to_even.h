// Rounding an integer to nearest, ties to even: the one rounding rule of the integer
// shortcuts that stand in for the x87 unit (text/exact_decimal.h, text/decimal_record.cpp).
//
//   RoundsUpToEven(dropped 3, half 4, q 6) -> false   (below the half)
//   RoundsUpToEven(4, 4, 6) -> false;  RoundsUpToEven(4, 4, 7) -> true   (the tie: even)
//   RoundsUpToEven(5, 4, 6) -> true    (above the half)
//   ShiftRoundedToEven(0b1011, 2) -> 3 (2.75);  ShiftRoundedToEven(0b1010, 2) -> 2 (2.5)
//   RoundSignificandUpIf(true, q 0xFFFFFFFFFFFFFFFF, power2 5) -> q 0x8000000000000000,
//                                                                power2 6
#pragma once

#include <cstdint>

#include "base/extended.h"

namespace fit {

// Whether q, with the part `dropped` below it, rounds up to q + 1: `half` is half a unit
// of q in the same scale as `dropped`. Computed without a branch (either way is as likely).
template <class Integer>
constexpr bool RoundsUpToEven(Integer dropped, Integer half, std::uint64_t q) {
  return (dropped > half) | ((dropped == half) & ((q & 1) != 0));
}

// v / 2^shift rounded to nearest, ties to even, for 1 <= shift <= 63.
constexpr std::uint64_t ShiftRoundedToEven(std::uint64_t v, int shift) {
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const std::uint64_t q = v >> shift;
  return q + RoundsUpToEven(v & ((half << 1) - 1), half, q);
}

// Adds the rounding to a significand q with its top bit set, of the value q * 2^power2:
// a carry out of the 64 bits moves the point. Added, not branched on.
inline void RoundSignificandUpIf(bool up, std::uint64_t& q, int& power2) {
  q += up;
  if (q == 0) [[unlikely]] {
    q = ExtendedBits::kIntegerBit;
    ++power2;
  }
}

}  // namespace fit
