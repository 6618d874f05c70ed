// The decimal digits of a real as writing shows them: the value reduced to 18 significant
// digits by scaling with ScaleByPowerOfTen, then that digit string rounded half away from
// zero at the requested decimal place. Not the correctly rounded digits: nothing beyond
// the 18th digit is looked at, and the 18th digit itself is off by one for about one value
// in fifty.
//
// The value is 0.d1d2d3... * 10^DecimalExponent with d1 d2 d3 ... the DigitString:
//   RealToDecimal(0.25L, 1)   -> {DecimalExponent 0,  "3"}      (0.3; correct rounding: 0.2)
//   RealToDecimal(0.35L, 1)   -> {0, "4"}   the 18 digits 349999999999999999|99458 hold
//                                           "350000000000000000", exactly the half
//   RealToDecimal(-0.05L, 1)  -> {0, negative, "1"}
//   RealToDecimal(-0.04L, 1)  -> the zero record {DecimalExponent -1, not negative, ""}
//   RealToDecimal(123.456L, 18) -> {3, "123456"}
//   RealToDecimal(1E20L, 1)   -> {21, "1"}
//   RealToDecimal(0.0L, 1), any denormal -> the zero record {0, not negative, ""}
//   RealToDecimal(infinity, d) -> {DecimalRecord::kInfinity, IsNegative as the sign, ""}
//   RealToDecimal(NaN, d)     -> {DecimalRecord::kNaN, not negative, ""}
// Bit patterns no arithmetic makes (an unnormal, its integer bit clear) are written as the
// number the bits denote; a pseudo-denormal like any denormal.
#pragma once

#include <cstdint>
#include <string_view>

namespace fit {

struct DecimalRecord {
  static constexpr std::int16_t kInfinity = 32767;  // DecimalExponent of an infinity
  static constexpr std::int16_t kNaN = -32768;      // DecimalExponent of a NaN
  static constexpr int kMaxDigits = 18;

  // Counts the digits before the decimal point when positive.
  std::int16_t DecimalExponent = 0;
  // True for a negative value that does not round to zero.
  bool IsNegative = false;
  // 0 to 18 digits without trailing '0'; empty for the zero record (the value rounds to
  // zero), which is never negative.
  std::uint8_t DigitCount = 0;
  char Digits[kMaxDigits] = {};

  std::string_view DigitString() const { return {Digits, DigitCount}; }
  bool IsInfinity() const { return DecimalExponent == kInfinity; }
  bool IsNaN() const { return DecimalExponent == kNaN; }
};

// The record of `value` for writing with `decimals` decimals, 0 to 18 (the most an 18-digit
// string can fill); any other count throws std::invalid_argument. Never raises an
// arithmetic error and allocates nothing.
DecimalRecord RealToDecimal(long double value, int decimals);

// The same record read as one integer, for the values most texts show: Units is the value
// in units of the `decimals`-th decimal, as RealToDecimal rounds it, with its sign
// (negative only when Units is not zero). Computed in integers, the scaling's rounding
// included, at a fraction of RealToDecimal's cost. Returns false, with `out` unchanged, for
// the values it does not cover: a zero, a denormal, an infinity, a NaN, a bit pattern no
// arithmetic makes, |value| below about 0.01 (unless it rounds to zero at `decimals`), or
// a value with more than 17 digits before the `decimals`-th decimal. Any `decimals`
// outside 0..18 is refused the same way.
//   RealToFixed(-123.456L, 1) -> {1235, negative}   RealToFixed(0.25L, 1) -> {3}
//   RealToFixed(-0.04L, 1)    -> {0, not negative}  RealToFixed(9.95L, 1) -> {100}
//   RealToFixed(1E20L, 1), RealToFixed(0.0L, 1) -> false
struct FixedDecimal {
  std::uint64_t Units = 0;
  bool IsNegative = false;
};
// By reference: the bits are read where they lie (a copy through the x87 unit would make
// the integer loads wait for its store).
bool RealToFixed(const long double& value, int decimals, FixedDecimal& out);

}  // namespace fit
