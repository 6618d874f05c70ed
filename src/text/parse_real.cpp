#include "text/parse_real.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "text/float_state.h"
#include "text/power_of_ten.h"
#include "text/separators.h"

namespace fit {
namespace {

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// The digits are accumulated exactly in an integer while acc * 10 + digit stays below
// 2^64: every extended product and sum is exact in that range, so the value is the one
// the extended accumulation gives. From the first digit that would leave it on, each step
// is the extended product and sum, each rounded.
struct Accumulator {
  std::uint64_t exact = 0;
  bool extended = false;
  long double acc = 0.0L;

  void Add(unsigned digit) {
    if (!extended) {
      if (exact <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        exact = exact * 10 + digit;
        return;
      }
      extended = true;
      acc = static_cast<long double>(exact);
    }
    acc = acc * 10.0L + static_cast<long double>(digit);
  }
  long double Value() const { return extended ? acc : static_cast<long double>(exact); }
};

// All the arithmetic of a read; out of line so that none of it can move outside the
// FloatStateGuard of ParseReal.
[[gnu::noinline]] bool ParseUnguarded(const char* p, const char* end, const TSeparators& seps,
                                      long double& value) {
  const char* const sep = seps.Decimal.data();
  const std::size_t sep_size = seps.Decimal.size();

  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }

  Accumulator acc;
  bool consumed = false;
  while (p != end && IsDigit(*p)) {
    acc.Add(static_cast<unsigned>(*p - '0'));
    ++p;
    consumed = true;
  }
  // The power of ten; fraction digits count down, so it is kept wide and clamped before
  // scaling (every magnitude of 5120 or more scales alike).
  long long n = 0;
  if (static_cast<std::size_t>(end - p) >= sep_size && std::memcmp(p, sep, sep_size) == 0) {
    p += sep_size;
    consumed = true;
    while (p != end && IsDigit(*p)) {
      acc.Add(static_cast<unsigned>(*p - '0'));
      ++p;
      --n;
    }
  }
  if (!consumed) return false;

  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    long long t = 0;
    while (p != end && IsDigit(*p)) {
      t = t * 10 + (*p - '0');
      ++p;
      if (t >= 500) break;
    }
    n += exponent_negative ? -t : t;
  }

  while (p != end && *p == ' ') ++p;
  if (p != end && *p != '\0') return false;

  const long double digits = acc.Value();
  if (digits == kInfinity) return false;  // the accumulation overflowed
  if (n < -10000) n = -10000;
  long double result = ScaleByPowerOfTen(digits, n);
  if (result == kInfinity) return false;  // the scaling overflowed
  value = negative ? -result : result;
  return true;
}

}  // namespace

bool ParseReal(std::string_view text, long double& value) {
  FloatStateGuard guard;
  long double result;
  if (!ParseUnguarded(text.data(), text.data() + text.size(), Separators(), result)) return false;
  value = result;
  return true;
}

long double ParseRealOrDefault(std::string_view text, long double fallback) {
  long double value;
  return ParseReal(text, value) ? value : fallback;
}

}  // namespace fit
