// The 80-bit values of a test, exact: built from their bits, shown as their bits, compared
// bit for bit.
//
//   Hex(1.0L) -> "3FFF:8000000000000000";  Hex(-0.0L) -> "-0000:0000000000000000"
//   FromBits(false, 0x3FFF, 0xC000000000000000) -> 1.5
//   EXPECT_SAME_BITS(0.0L, -0.0L) fails: "0.0L is 0000:0000000000000000 (0x0p+0), expected
//                                         -0.0L = -0000:0000000000000000 (-0x0p+0)"
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "base/extended.h"

namespace fit {

// Failure messages show bit views as their text, "-3FFF:8000000000000000".
inline void PrintTo(const ExtendedBits& b, std::ostream* os) {
  *os << b.Text();
}

namespace testing {

// "43E3:BF21E44003ACDD2C", with a leading '-' for a set sign bit: exact, and readable in a
// failure message.
inline std::string Hex(long double v) {
  return ExtendedBits::Of(v).Text();
}

inline long double FromBits(bool sign, std::uint16_t exponent, std::uint64_t significand) {
  return ExtendedBits{sign, exponent, significand}.Value();
}

// The bits and, to compare with a hex-float literal, the value as one.
std::string BitsAndHexFloat(long double v);

// Equal bit for bit (so -0 differs from +0).
::testing::AssertionResult SameBits(const char* actualExpr, const char* expectedExpr,
                                    long double actual, long double expected);

}  // namespace testing
}  // namespace fit

#define EXPECT_SAME_BITS(actual, expected) \
  EXPECT_PRED_FORMAT2(::fit::testing::SameBits, actual, expected)
