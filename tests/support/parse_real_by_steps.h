// The reading rule of text/parse_real.h done by its steps alone, written out plainly and
// apart from ParseReal: the oracle that ParseReal's shortcut for short plain tokens (and
// its own steps) is checked against, bit for bit. Header only, so that the fuzz targets
// can use it as the tests do (the caller links fit_text for the powers of ten).
//
// With the decimal separator ".":
//   ParseRealBySteps("-123.456", v) -> true, the steps' value (the shortcut gives the same)
//   ParseRealBySteps("1E", v) -> true, 1;   ParseRealBySteps("1 2", v) -> false
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "text/float_state.h"
#include "text/power_of_ten.h"
#include "text/separators.h"

namespace fit::testing {

namespace parse_real_by_steps_detail {

// The digits, the sign and the power of ten of a text that has the syntax of a real.
struct Parts {
  bool negative = false;
  std::string_view digits[2];  // before and after the separator
  long long n = 0;             // minus the number of fraction digits, plus the exponent
};

inline bool Digit(std::string_view t, std::size_t i) {
  return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

inline bool Split(std::string_view text, std::string_view decimal, Parts& parts) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) parts.negative = text[i++] == '-';
  std::size_t start = i;
  while (Digit(text, i)) ++i;
  parts.digits[0] = text.substr(start, i - start);
  bool any = i > start;
  if (text.substr(i, decimal.size()) == decimal) {
    i += decimal.size();
    any = true;
    start = i;
    while (Digit(text, i)) ++i;
    parts.digits[1] = text.substr(start, i - start);
    parts.n = -static_cast<long long>(parts.digits[1].size());
  }
  if (!any) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    long long exponent = 0;
    while (Digit(text, i) && exponent < 500) exponent = exponent * 10 + (text[i++] - '0');
    parts.n += minus ? -exponent : exponent;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  return i == text.size() || text[i] == '\0';  // the text ends at its first NUL
}

// Each operation rounded to the extended format; out of line, inside the caller's guard.
[[gnu::noinline]] inline bool Accumulate(const Parts& parts, long double& value) {
  constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
  long double acc = 0.0L;
  for (const std::string_view digits : parts.digits)
    for (const char c : digits) acc = acc * 10.0L + static_cast<long double>(c - '0');
  if (acc == kInfinity) return false;
  const long double scaled = ScaleByPowerOfTen(acc, parts.n < -10000 ? -10000 : parts.n);
  if (scaled == kInfinity) return false;
  value = parts.negative ? -scaled : scaled;
  return true;
}

}  // namespace parse_real_by_steps_detail

// ParseReal's result without its shortcut: true with the value, false (value untouched)
// for a text the rule refuses.
inline bool ParseRealBySteps(std::string_view text, long double& value,
                             const SeparatorPair& separators = {}) {
  namespace d = parse_real_by_steps_detail;
  d::Parts parts;
  if (!d::Split(text, separators.Decimal(), parts)) return false;
  long double result;
  {
    FloatStateGuard guard;
    if (!d::Accumulate(parts, result)) return false;
  }
  value = result;
  return true;
}

}  // namespace fit::testing
