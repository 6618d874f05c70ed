// The value of a short decimal, acc * 10^n with acc below 2^64 and |n| <= 19, rounded once
// to extended with ties to even: what reading a real gives for digits that fit in 64 bits
// (the accumulation is then exact, and the scaling is one product or quotient by an exact
// power). Done in integers and written with integer stores: no floating-point instruction
// runs, so no flag is raised and the caller's precision and rounding do not matter.
//   ExactDecimal(false, 5, 0, v)       -> 5
//   ExactDecimal(true, 0, -3, v)       -> negative zero
//   ExactDecimal(false, 1, -1, v)      -> bits 3FFB:CCCCCCCCCCCCCCCD (the value nearest 0.1)
//   ExactDecimal(false, 123456, -3, v) -> the value nearest 123.456
// Shared by ParseReal and the line reader's own scan of plain tokens.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "base/extended.h"

namespace fit {
namespace exact_decimal {

inline constexpr std::uint64_t kPowers[20] = {1ULL,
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

// Stores q * 2^power2, for a significand q with its top bit set, into `out` as one 16-byte
// integer store, the six padding bytes zero: a 16-byte copy of the value (what copying a
// point compiles to) or an integer load of any part of it then takes the bytes straight
// from the store, where loads that span two stores would wait for both to reach the cache.
inline void Compose(bool negative, std::uint64_t q, int power2, long double& out) {
  static_assert(sizeof(long double) == 16 && alignof(long double) == 16);
  const std::uint64_t top = (static_cast<std::uint64_t>(negative) << 15) |
                            static_cast<std::uint64_t>(power2 + 63 + ExtendedBits::kBias);
  _mm_store_si128(reinterpret_cast<__m128i*>(&out),
                  _mm_set_epi64x(static_cast<long long>(top), static_cast<long long>(q)));
}

// Rounds q + fraction to nearest, ties to even; a carry out of the 64 bits moves the point.
// Whether to round up is about as often yes as no: it is added, not branched on.
inline void RoundUpIf(bool up, std::uint64_t& q, int& power2) {
  q += up;
  if (q == 0) [[unlikely]] {
    q = ExtendedBits::kIntegerBit;
    ++power2;
  }
}

// A power of ten shifted to have its top bit set, with the reciprocal that divides by it
// in two products (Moller and Granlund, "Improved division by invariant integers"):
// Reciprocal = floor((2^128 - 1) / Normal) - 2^64.
struct TDivisor {
  std::uint64_t Normal = 0;
  std::uint64_t Reciprocal = 0;
  int Shift = 0;
};

constexpr TDivisor MakeDivisor(std::uint64_t power) {
  TDivisor t;
  t.Shift = __builtin_clzll(power);
  t.Normal = power << t.Shift;
  t.Reciprocal = static_cast<std::uint64_t>(~static_cast<unsigned __int128>(0) / t.Normal);
  return t;
}

inline constexpr TDivisor kDivisors[20] = {
    MakeDivisor(kPowers[0]),  MakeDivisor(kPowers[1]),  MakeDivisor(kPowers[2]),
    MakeDivisor(kPowers[3]),  MakeDivisor(kPowers[4]),  MakeDivisor(kPowers[5]),
    MakeDivisor(kPowers[6]),  MakeDivisor(kPowers[7]),  MakeDivisor(kPowers[8]),
    MakeDivisor(kPowers[9]),  MakeDivisor(kPowers[10]), MakeDivisor(kPowers[11]),
    MakeDivisor(kPowers[12]), MakeDivisor(kPowers[13]), MakeDivisor(kPowers[14]),
    MakeDivisor(kPowers[15]), MakeDivisor(kPowers[16]), MakeDivisor(kPowers[17]),
    MakeDivisor(kPowers[18]), MakeDivisor(kPowers[19])};

// floor(high:low / d) and its remainder, for a normalized d and high < d: exactly what
// the divide instruction gives, without its latency.
inline std::uint64_t DivideByInvariant(std::uint64_t high, std::uint64_t low, const TDivisor& t,
                                       std::uint64_t& remainder) {
  unsigned __int128 q = static_cast<unsigned __int128>(t.Reciprocal) * high;
  q += (static_cast<unsigned __int128>(high + 1) << 64) | low;
  std::uint64_t q1 = static_cast<std::uint64_t>(q >> 64);
  const std::uint64_t q0 = static_cast<std::uint64_t>(q);
  std::uint64_t r = low - q1 * t.Normal;
  // One step back about half the time: masks instead of a branch.
  const std::uint64_t back = 0 - static_cast<std::uint64_t>(r > q0);
  q1 += back;
  r += back & t.Normal;
  if (r >= t.Normal) [[unlikely]] {
    ++q1;
    r -= t.Normal;
  }
  remainder = r;
  return q1;
}

// acc * 10^m and acc / 10^m for 1 <= acc < 2^64 and 1 <= m <= 19; the results are normal.
inline void MultiplyExact(bool negative, std::uint64_t acc, int m, long double& out) {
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

inline void DivideExact(bool negative, std::uint64_t acc, int m, long double& out) {
  const TDivisor& t = kDivisors[m];
  const int acc_shift = __builtin_clzll(acc);
  const std::uint64_t a = acc << acc_shift;
  // The 128-bit dividend high:low must have high < d for a 64-bit quotient with its top
  // bit set: a * 2^64 when a < d, else a * 2^63 (chosen without a branch: either is as
  // likely).
  const bool halve = a >= t.Normal;
  const std::uint64_t high = a >> halve;
  const std::uint64_t low = (a << 63) & (0 - static_cast<std::uint64_t>(halve));
  int power2 = t.Shift - acc_shift - 64 + halve;
  std::uint64_t r;
  std::uint64_t q = DivideByInvariant(high, low, t, r);
  // The exact quotient is q + r / d: above the half when r > d - r.
  const std::uint64_t rest = t.Normal - r;
  RoundUpIf((r > rest) | ((r == rest) & (q & 1)), q, power2);
  Compose(negative, q, power2, out);
}

}  // namespace exact_decimal

// acc * 10^n for acc < 2^64 and -19 <= n <= 19, negated when `negative`.
inline void ExactDecimal(bool negative, std::uint64_t acc, int n, long double& out) {
  if (acc == 0) {
    out = negative ? -0.0L : 0.0L;
  } else if (n == 0) {
    const int shift = __builtin_clzll(acc);
    exact_decimal::Compose(negative, acc << shift, -shift, out);
  } else if (n > 0) {
    exact_decimal::MultiplyExact(negative, acc, n, out);
  } else {
    exact_decimal::DivideExact(negative, acc, -n, out);
  }
}

}  // namespace fit
