#include "text/parse_real.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "base/extended.h"
#include "text/exact_decimal.h"
#include "text/float_state.h"
#include "text/power_of_ten.h"
#include "text/separators.h"

namespace fit {
namespace {

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

// A text that has the syntax of a real, taken apart. While acc * 10 + digit stays below
// 2^64 every extended product and sum of the accumulation is exact, so `exact` holds the
// value the extended accumulation gives; `fits` tells whether all digits kept it there.
struct Scanned {
  bool negative = false;
  const char* integer_digits = nullptr;
  const char* integer_end = nullptr;
  const char* fraction_digits = nullptr;
  const char* fraction_end = nullptr;
  long long n = 0;  // minus the number of fraction digits, plus the exponent
  std::uint64_t exact = 0;
  bool fits = true;
};

// 2^64 - 1 = 18446744073709551615: exact * 10 + digit fits while exact is below
// 1844674407370955161, or equal to it with a digit up to 5.
inline void AddExact(Scanned& s, char c) {
  constexpr std::uint64_t kTenth = kMax64 / 10;
  const unsigned digit = static_cast<unsigned>(c - '0');
  if (s.exact < kTenth || (s.exact == kTenth && digit <= kMax64 % 10))
    s.exact = s.exact * 10 + digit;
  else
    s.fits = false;
}

// The syntax check. Arithmetic can only make a well-formed text invalid by overflow,
// which needs digits beyond 2^64 or a large power, both left to the extended path.
bool Scan(const char* p, const char* end, std::string_view sep, Scanned& s) {
  while (p != end && *p == ' ') ++p;
  if (p != end && (*p == '+' || *p == '-')) {
    s.negative = *p == '-';
    ++p;
  }
  s.integer_digits = p;
  while (p != end && IsDigit(*p)) AddExact(s, *p++);
  s.integer_end = p;
  bool consumed = p != s.integer_digits;
  s.fraction_digits = s.fraction_end = p;
  if (p != end && *p == sep[0] && static_cast<std::size_t>(end - p) >= sep.size() &&
      (sep.size() == 1 || std::memcmp(p + 1, sep.data() + 1, sep.size() - 1) == 0)) {
    p += sep.size();
    consumed = true;
    s.fraction_digits = p;
    while (p != end && IsDigit(*p)) AddExact(s, *p++);
    s.fraction_end = p;
    s.n = -(s.fraction_end - s.fraction_digits);
  }
  if (!consumed) return false;

  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    // Digits are taken until the exponent is 500 or more: at most 4999.
    long long t = 0;
    while (p != end && IsDigit(*p)) {
      t = t * 10 + (*p++ - '0');
      if (t >= 500) break;
    }
    s.n += exponent_negative ? -t : t;
  }

  while (p != end && *p == ' ') ++p;
  return p == end || *p == '\0';  // the text ends at its first NUL
}

// The literal rule in extended arithmetic, for the texts the integer path does not cover.
// Out of line, so that none of its arithmetic moves outside the guard of ScaleInExtended.
[[gnu::noinline]] bool ScaleUnguarded(const Scanned& s, long double& value) {
  long double acc = 0.0L;
  std::uint64_t exact = 0;
  bool extended = false;
  const auto add = [&](char c) {
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (!extended) {
      if (exact <= (kMax64 - digit) / 10) {
        exact = exact * 10 + digit;
        return;
      }
      extended = true;
      acc = static_cast<long double>(exact);
    }
    acc = acc * 10.0L + static_cast<long double>(digit);
  };
  for (const char* p = s.integer_digits; p != s.integer_end; ++p) add(*p);
  for (const char* p = s.fraction_digits; p != s.fraction_end; ++p) add(*p);
  if (!extended) acc = static_cast<long double>(exact);
  if (acc == kInfinity) return false;  // the accumulation overflowed

  // Every magnitude of 5120 or more scales alike; the clamp keeps n an ordinary number.
  const long long n = s.n < -10000 ? -10000 : s.n;
  const long double result = ScaleByPowerOfTen(acc, n);
  if (result == kInfinity) return false;  // the scaling overflowed
  value = s.negative ? -result : result;
  return true;
}

bool ScaleInExtended(const Scanned& s, long double& value) {
  FloatStateGuard guard;
  return ScaleUnguarded(s, value);
}

}  // namespace

bool ParseReal(std::string_view text, long double& value) {
  Scanned s;
  if (!Scan(text.data(), text.data() + text.size(), Separators().Decimal, s)) return false;
  if (s.fits && s.n >= -19 && s.n <= 19) {
    ExactDecimal(s.negative, s.exact, static_cast<int>(s.n), value);
    return true;
  }
  long double result;
  if (!ScaleInExtended(s, result)) return false;
  value = result;
  return true;
}

long double ParseRealOrDefault(std::string_view text, long double fallback) {
  long double value;
  return ParseReal(text, value) ? value : fallback;
}

}  // namespace fit
