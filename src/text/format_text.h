// Filling a text pattern. Characters other than '%' are copied. A directive is '%', an
// optional width (decimal digits), optionally '.' and a count (decimal digits; none
// counts as 0), and a letter in either case; directives take the arguments in order:
//   f  a real in the program's fixed form with `count` decimals (no count, or a count
//      above 18, gives 2), the decimal separator of `separators` between the integer and
//      the fraction digits; INF, -INF, NAN; the scientific form 1.5E20 for a value that
//      rounds to 10^18 or more, its exponent with at least `count` digits when the
//      count is 1 to 4
//   s  a text, unchanged
//   d  a 32-bit integer in decimal, '-' in front of a negative one
// A result shorter than the width gets blanks in front; a longer one is never cut. The
// width counts characters, not bytes (texts are UTF-8): with the decimal separator U+066B
// (two bytes) "%6.1f" of 2.5 gives "   2\u066B5", three blanks as with ".".
// "%%" writes one '%'. The '.' of a directive is pattern syntax, never the locale's.
//
// The digits are those of RealToDecimal: the value's 18-digit string rounded half away
// from zero, not the correctly rounded digits. With the separator ".":
//   FormatText("%6.1f", {0.25L})    -> "   0.3"      (correct rounding: 0.2)
//   FormatText("%6.1f", {0.35L})    -> "   0.4"      FormatText("%6.1f", {9.95L}) -> "  10.0"
//   FormatText("%6.1f", {-0.04L})   -> "   0.0"      (no minus sign on a zero)
//   FormatText("%6.1f", {-0.05L})   -> "  -0.1"
//   FormatText("%6.2f", {0.125L})   -> "  0.13"
//   FormatText("%6.4f", {0.99995L}) -> "1.0000"      FormatText("%6.4f", {-0.99461L}) -> "-0.9946"
//   FormatText("%6.1f", {123456789012345678.0L}) -> "123456789012345678.0"
//   FormatText("%6.1f", {1E20L})    -> "  1E20"      FormatText("%6.4f", {1E20L}) -> "1E0020"
//   FormatText("%6.1f", {1.5E20L})  -> "1.5E20"
//   FormatText("%6.1f", {999999999999999999.5L}) -> "  1E18"
//   FormatText("%6.1f", {-infinity}) -> "  -INF"     FormatText("%6.1f", {NaN}) -> "   NAN"
//   FormatText("%f", {1.0L})        -> "1.00"
//   FormatText("%6.1f,%6.1f", {1.0L, 2.1L}) -> "   1.0,   2.1"; with the separator ","
//                                              -> "   1,0,   2,1"
//   FormatText("%s|%3s|%4d|%d", {"", "ab", -12, 7}) -> "| ab| -12|7"
// A directive without its argument, with an argument of another kind, with another
// letter, or cut off by the end of the pattern, throws std::invalid_argument (no
// pattern of the program has one); arguments left over are ignored.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/separators.h"

namespace fit {

class FormatArg {
 public:
  enum class Kind { Real, Text, Integer };
  FormatArg(long double v) : kind_(Kind::Real), real_(v) {}
  FormatArg(double) = delete;  // pass the extended value, never a rounded double
  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
  FormatArg(std::int32_t v) : kind_(Kind::Integer), integer_(v) {}

  Kind kind() const { return kind_; }
  const long double& real() const { return real_; }
  std::string_view text() const { return text_; }
  std::int32_t integer() const { return integer_; }

 private:
  Kind kind_;
  long double real_ = 0.0L;
  std::string_view text_;
  std::int32_t integer_ = 0;
};

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args,
                       const SeparatorPair& separators = {});

// Appends the filled pattern to `out` (no allocation beyond out's growth).
void AppendFormatText(std::string& out, std::string_view pattern,
                      std::initializer_list<FormatArg> args, const SeparatorPair& separators = {});

// AppendFormatText(out, "%<width>.<decimals>f", {value}) without a pattern to read, for
// writers that run once per data line; decimals 0 to 18.
//   AppendFixed(out, 2.1L, 6, 1) appends "   2.1"
void AppendFixed(std::string& out, const long double& value, int width, int decimals,
                 const SeparatorPair& separators = {});

}  // namespace fit
