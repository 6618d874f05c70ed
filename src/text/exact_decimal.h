// The exact shortcut of reading a real, shared by ParseReal and the line reader: a short
// plain token, [sign] digits [decimal byte digits] with at most 19 digits, gets the value
// the reading steps give for it (its digits accumulate exactly, and the one division by an
// exact power of ten is rounded once), computed in integers and written with integer stores:
// no floating-point instruction runs, so no flag is raised and the caller's precision and
// rounding do not matter. With the decimal byte '.':
//   ReadShortDecimal("-123.456") -> stops at the end; the value nearest -123.456
//   ReadShortDecimal("12.5 x")   -> stops at the blank; 12.5
//   ReadShortDecimal("-.")       -> stops at the end; negative zero
//   "", "+", "x", "1e5", "1,5", " 5", twenty digits -> nullptr: not a short plain token
// With the trailing separator ",", which the line reader removes from the token:
//   ReadShortDecimal("1.0,   2.1") -> stops at the first blank; 1.0
//   ReadShortDecimal("1.0,,")      -> stops at the end; 1.0
//   "1,5", "1,x", ",1"             -> nullptr
//   ExactDecimal(false, 5, 0, v)       -> 5
//   ExactDecimal(true, 0, -3, v)       -> negative zero
//   ExactDecimal(false, 1, -1, v)      -> bits 3FFB:CCCCCCCCCCCCCCCD (the value nearest 0.1)
//   ExactDecimal(false, 123456, -3, v) -> the value nearest 123.456
// The differential fuzz target (fuzz/fuzz_reading.cpp) checks that this shortcut and
// the reading steps agree on every input.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <string_view>

#include "base/extended.h"
#include "base/text_bytes.h"
#include "text/power_of_ten.h"
#include "text/round_to_even.h"

namespace fit {
namespace exact_decimal {

// Stores q * 2^power2, for a significand q with its top bit set, into `out` as one 16-byte
// integer store, the six padding bytes zero: a 16-byte copy of the value (what copying a
// point compiles to) or an integer load of any part of it then takes the bytes straight
// from the store, where loads that span two stores would wait for both to reach the cache.
inline void StoreExtended(bool negative, std::uint64_t q, int power2, long double& out) {
  static_assert(sizeof(long double) == 16 && alignof(long double) == 16);
  const std::uint64_t top = (static_cast<std::uint64_t>(negative) << 15) |
                            static_cast<std::uint64_t>(power2 + 63 + ExtendedBits::kBias);
  _mm_store_si128(reinterpret_cast<__m128i*>(&out),
                  _mm_set_epi64x(static_cast<long long>(top), static_cast<long long>(q)));
}

// A power of ten shifted to have its top bit set, with the reciprocal that divides by it
// in two products (Moller and Granlund, "Improved division by invariant integers"):
// Reciprocal = floor((2^128 - 1) / Normal) - 2^64.
struct Divisor {
  std::uint64_t Normal = 0;
  std::uint64_t Reciprocal = 0;
  int Shift = 0;
};

constexpr Divisor MakeDivisor(std::uint64_t power) {
  Divisor t;
  t.Shift = __builtin_clzll(power);
  t.Normal = power << t.Shift;
  t.Reciprocal = static_cast<std::uint64_t>(~static_cast<unsigned __int128>(0) / t.Normal);
  return t;
}

inline constexpr Divisor kDivisors[20] = {
    MakeDivisor(kIntegerPowersOfTen[0]),  MakeDivisor(kIntegerPowersOfTen[1]),
    MakeDivisor(kIntegerPowersOfTen[2]),  MakeDivisor(kIntegerPowersOfTen[3]),
    MakeDivisor(kIntegerPowersOfTen[4]),  MakeDivisor(kIntegerPowersOfTen[5]),
    MakeDivisor(kIntegerPowersOfTen[6]),  MakeDivisor(kIntegerPowersOfTen[7]),
    MakeDivisor(kIntegerPowersOfTen[8]),  MakeDivisor(kIntegerPowersOfTen[9]),
    MakeDivisor(kIntegerPowersOfTen[10]), MakeDivisor(kIntegerPowersOfTen[11]),
    MakeDivisor(kIntegerPowersOfTen[12]), MakeDivisor(kIntegerPowersOfTen[13]),
    MakeDivisor(kIntegerPowersOfTen[14]), MakeDivisor(kIntegerPowersOfTen[15]),
    MakeDivisor(kIntegerPowersOfTen[16]), MakeDivisor(kIntegerPowersOfTen[17]),
    MakeDivisor(kIntegerPowersOfTen[18]), MakeDivisor(kIntegerPowersOfTen[19])};

// floor(high:low / d) and its remainder, for a normalized d and high < d: exactly what
// the divide instruction gives, without its latency.
inline std::uint64_t DivideByInvariant(std::uint64_t high, std::uint64_t low, const Divisor& t,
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

// acc / 10^m for 1 <= acc < 2^64 and 1 <= m <= 19; the result is normal.
inline void DivideExact(bool negative, std::uint64_t acc, int m, long double& out) {
  const Divisor& t = kDivisors[m];
  const int accShift = __builtin_clzll(acc);
  const std::uint64_t a = acc << accShift;
  // The 128-bit dividend high:low must have high < d for a 64-bit quotient with its top
  // bit set: a * 2^64 when a < d, else a * 2^63 (chosen without a branch: either is as
  // likely).
  const bool halve = a >= t.Normal;
  const std::uint64_t high = a >> halve;
  const std::uint64_t low = (a << 63) & (0 - static_cast<std::uint64_t>(halve));
  int power2 = t.Shift - accShift - 64 + halve;
  std::uint64_t r;
  std::uint64_t q = DivideByInvariant(high, low, t, r);
  // The exact quotient is q + r / d; d, a power of ten shifted, is even.
  RoundSignificandUpIf(RoundsUpToEven(r, t.Normal / 2, q), q, power2);
  StoreExtended(negative, q, power2, out);
}

}  // namespace exact_decimal

// acc * 10^n for acc < 2^64 and -19 <= n <= 0, negated when `negative`.
inline void ExactDecimal(bool negative, std::uint64_t acc, int n, long double& out) {
  if (acc == 0) {
    out = negative ? -0.0L : 0.0L;
  } else if (n == 0) {
    const int shift = __builtin_clzll(acc);
    exact_decimal::StoreExtended(negative, acc << shift, -shift, out);
  } else {
    exact_decimal::DivideExact(negative, acc, -n, out);
  }
}

// Reads a short plain token from p, ending at `end` or at a blank, in the order of the
// reading steps: the sign, the integer digits, the decimal byte, the fraction digits, then
// any number of copies of `trailing` (none when it is empty). On success stores the value
// of the token without those copies and returns where it ends (`end` or the blank);
// returns nullptr, with `value` untouched, when the bytes there are no such token: nothing
// but a sign, more than 19 digits, or any other byte before the end or the blank. The
// caller makes sure the token means the same to it (see SeparatorByteView::Plain and
// SeparatorByteView::RemovedThousands).
inline const char* ReadShortDecimal(const char* p, const char* end, char decimal,
                                    long double& value, std::string_view trailing = {}) {
  const bool negative = p != end && *p == '-';
  p += p != end && (*p == '-' || *p == '+');
  const char* const digits = p;
  std::uint64_t acc = 0;
  while (p != end && IsDecimalDigit(*p)) acc = acc * 10 + static_cast<unsigned>(*p++ - '0');
  const long integer = p - digits;
  long fraction = 0;
  bool consumed = integer != 0;
  if (p != end && *p == decimal) {
    const char* const fractionDigits = ++p;
    while (p != end && IsDecimalDigit(*p)) acc = acc * 10 + static_cast<unsigned>(*p++ - '0');
    fraction = p - fractionDigits;
    consumed = true;
  }
  // 19 digits are below 10^19 < 2^64, so the accumulation above was exact.
  if (!consumed || integer + fraction > 19) return nullptr;
  if (!trailing.empty()) {
    while (SeparatorAt(p, end, trailing)) p += trailing.size();
  }
  if (p != end && *p != ' ') return nullptr;
  ExactDecimal(negative, acc, -static_cast<int>(fraction), value);
  return p;
}

}  // namespace fit
