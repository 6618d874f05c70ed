#include "text/parse_real.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "core/extended.h"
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

constexpr std::uint64_t kPowers[20] = {1ULL,
                                       10ULL,
                                       100ULL,
                                       1000ULL,
                                       10000ULL,
                                       100000ULL,
                                       1000000ULL,
                                       10000000ULL,
                                       100000000ULL,
                                       1000000000ULL,
                                       10000000000ULL,
                                       100000000000ULL,
                                       1000000000000ULL,
                                       10000000000000ULL,
                                       100000000000000ULL,
                                       1000000000000000ULL,
                                       10000000000000000ULL,
                                       100000000000000000ULL,
                                       1000000000000000000ULL,
                                       10000000000000000000ULL};

// Stores q * 2^power2, for a significand q with its top bit set, into `out` as integer
// stores: no floating-point instruction runs, so no flag can be raised whatever the
// caller's floating-point state. The sign and exponent go in with the six padding bytes
// as one 8-byte store, so that integer loads of any part of them take it directly.
inline void Compose(bool negative, std::uint64_t q, int power2, long double& out) {
  static_assert(sizeof(long double) == 16);
  const std::uint64_t top =
      static_cast<std::uint64_t>((negative ? 0x8000 : 0) | (power2 + 63 + ExtendedBits::kBias));
  unsigned char* raw = reinterpret_cast<unsigned char*>(&out);
  std::memcpy(raw, &q, 8);
  std::memcpy(raw + 8, &top, 8);
}

// Rounds q + fraction to nearest, ties to even; a carry out of the 64 bits moves the point.
inline void RoundUpIf(bool up, std::uint64_t& q, int& power2) {
  if (up && ++q == 0) {
    q = ExtendedBits::kIntegerBit;
    ++power2;
  }
}

// acc * 10^m and acc / 10^m for 1 <= acc < 2^64 and 10^m < 2^64, rounded to nearest with
// ties to even: the one rounding the single extended product or quotient of the scaling
// makes, done in integers. The results are normal numbers; no floating-point instruction
// runs, so no flag can be raised.
void MultiplyExact(bool negative, std::uint64_t acc, int m, long double& out) {
  const unsigned __int128 product = static_cast<unsigned __int128>(acc) * kPowers[m];
  const std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
  const std::uint64_t low = static_cast<std::uint64_t>(product);
  const int shift = high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(low);
  const unsigned __int128 normal = product << shift;
  std::uint64_t q = static_cast<std::uint64_t>(normal >> 64);
  const std::uint64_t rest = static_cast<std::uint64_t>(normal);
  int power2 = 64 - shift;
  RoundUpIf(rest > ExtendedBits::kIntegerBit || (rest == ExtendedBits::kIntegerBit && (q & 1)), q,
            power2);
  Compose(negative, q, power2, out);
}

void DivideExact(bool negative, std::uint64_t acc, int m, long double& out) {
  const int acc_shift = __builtin_clzll(acc);
  const std::uint64_t a = acc << acc_shift;
  const int d_shift = __builtin_clzll(kPowers[m]);
  const std::uint64_t d = kPowers[m] << d_shift;
  // The 128-bit dividend high:low must have high < d for a 64-bit quotient with its top
  // bit set: a * 2^64 when a < d, else a * 2^63.
  std::uint64_t high = a, low = 0;
  int power2 = d_shift - acc_shift - 64;
  if (a >= d) {
    high = a >> 1;
    low = a << 63;
    ++power2;
  }
  std::uint64_t q, r;
  asm("divq %4" : "=a"(q), "=d"(r) : "a"(low), "d"(high), "rm"(d) : "cc");
  // The exact quotient is q + r / d: above the half when r > d - r.
  RoundUpIf(r > d - r || (r == d - r && (q & 1)), q, power2);
  Compose(negative, q, power2, out);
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
    if (s.exact == 0) {
      value = s.negative ? -0.0L : 0.0L;
    } else if (s.n == 0) {
      const int shift = __builtin_clzll(s.exact);
      Compose(s.negative, s.exact << shift, -shift, value);
    } else if (s.n > 0) {
      MultiplyExact(s.negative, s.exact, static_cast<int>(s.n), value);
    } else {
      DivideExact(s.negative, s.exact, static_cast<int>(-s.n), value);
    }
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
