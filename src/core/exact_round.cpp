#include "core/exact_round.h"

#include <cstdint>

#include "base/extended.h"

namespace fit {

namespace {

// The power of two of the last bit of a subnormal (and of the smallest normal).
constexpr long kLowestUlp = 1 - ExtendedBits::kBias - 63;

// The nearest extended real to ±(q + d)·2^k, where 0 <= d < 1 and d > 0 exactly when
// sticky. q has at least 66 bits whenever sticky is set, so that the rounding bit and the
// bits below it are all in q or in sticky.
long double RoundScaled(bool negative, const mpz_class& q, long k, bool sticky) {
  const long bits = sgn(q) == 0 ? 0 : static_cast<long>(mpz_sizeinbase(q.get_mpz_t(), 2));
  long f = k + bits - 64;  // the power of the last bit kept
  if (f < kLowestUlp) f = kLowestUlp;
  const long shift = f - k;
  mpz_class kept;
  bool half = false;
  if (shift <= 0) {
    kept = q << static_cast<mp_bitcnt_t>(-shift);
  } else {
    const auto s = static_cast<mp_bitcnt_t>(shift);
    mpz_fdiv_q_2exp(kept.get_mpz_t(), q.get_mpz_t(), s);
    half = mpz_tstbit(q.get_mpz_t(), s - 1) != 0;
    if (!sticky && sgn(q) != 0) sticky = mpz_scan1(q.get_mpz_t(), 0) < s - 1;
  }
  std::uint64_t mantissa = mpz_get_ui(kept.get_mpz_t());
  static_assert(sizeof(unsigned long) == 8);
  if (half && (sticky || (mantissa & 1) != 0)) {
    ++mantissa;
    if (mantissa == 0) {  // carried out of 64 bits
      mantissa = ExtendedBits::kIntegerBit;
      ++f;
    }
  }
  ExtendedBits b;
  b.Sign = negative;
  if ((mantissa & ExtendedBits::kIntegerBit) == 0) {
    b.ExponentField = 0;  // a subnormal or zero, at f == kLowestUlp
    b.Significand = mantissa;
  } else if (f + 63 + ExtendedBits::kBias >= ExtendedBits::kMaxExponentField) {
    b.ExponentField = ExtendedBits::kMaxExponentField;
    b.Significand = ExtendedBits::kIntegerBit;
  } else {
    b.ExponentField = static_cast<std::uint16_t>(f + 63 + ExtendedBits::kBias);
    b.Significand = mantissa;
  }
  return b.Value();
}

long BitLength(const mpz_class& a) {
  return static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2));
}

}  // namespace

ExactDyadic ToDyadic(const ExactSum& sum) {
  const ExactBinary b = sum.Value();
  ExactDyadic d;
  if (b.Words.empty()) return d;
  mpz_import(d.Mantissa.get_mpz_t(), b.Words.size(), -1, sizeof(std::uint32_t), 0, 0,
             b.Words.data());
  const mp_bitcnt_t zeros = mpz_scan1(d.Mantissa.get_mpz_t(), 0);
  d.Mantissa >>= zeros;
  d.Exponent = static_cast<long>(b.Exponent) + static_cast<long>(zeros);
  if (b.Negative) d.Mantissa = -d.Mantissa;
  return d;
}

ExactDyadic operator*(const ExactDyadic& a, const ExactDyadic& b) {
  return {a.Mantissa * b.Mantissa, a.Exponent + b.Exponent};
}

ExactDyadic operator+(const ExactDyadic& a, const ExactDyadic& b) {
  if (sgn(a.Mantissa) == 0) return b;
  if (sgn(b.Mantissa) == 0) return a;
  if (a.Exponent <= b.Exponent)
    return {a.Mantissa + (b.Mantissa << static_cast<mp_bitcnt_t>(b.Exponent - a.Exponent)),
            a.Exponent};
  return {(a.Mantissa << static_cast<mp_bitcnt_t>(a.Exponent - b.Exponent)) + b.Mantissa,
          b.Exponent};
}

ExactDyadic operator-(const ExactDyadic& a, const ExactDyadic& b) {
  return a + ExactDyadic{-b.Mantissa, b.Exponent};
}

long double RoundQuotient(const mpz_class& num, const mpz_class& den, long exp2) {
  if (sgn(num) == 0) return 0.0L;
  const bool negative = (sgn(num) < 0) != (sgn(den) < 0);
  mpz_class n = abs(num), d = abs(den);
  // A quotient of at least 2^66: num/den exceeds 2^(bits(num) - bits(den) - 1).
  const long t = 67 - (BitLength(n) - BitLength(d));
  if (t >= 0)
    n <<= static_cast<mp_bitcnt_t>(t);
  else
    d <<= static_cast<mp_bitcnt_t>(-t);
  mpz_class q, r;
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
  return RoundScaled(negative, q, exp2 - t, sgn(r) != 0);
}

long double RoundSqrtQuotient(const mpz_class& num, const mpz_class& den, long exp2) {
  if (sgn(num) == 0) return 0.0L;
  mpz_class n = abs(num), d = abs(den);
  if (exp2 % 2 != 0) {
    n <<= 1;
    --exp2;
  }
  // sqrt(num/den · 2^(2j)) of at least 2^66: num/den exceeds 2^(bits(num) - bits(den) - 1).
  const long diff = BitLength(n) - BitLength(d);
  const long j = 68 - (diff >= 0 ? diff / 2 : -((1 - diff) / 2));
  if (j >= 0)
    n <<= static_cast<mp_bitcnt_t>(2 * j);
  else
    d <<= static_cast<mp_bitcnt_t>(-2 * j);
  mpz_class t, r, root, rest;
  mpz_tdiv_qr(t.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
  mpz_sqrtrem(root.get_mpz_t(), rest.get_mpz_t(), t.get_mpz_t());
  return RoundScaled(false, root, exp2 / 2 - j, sgn(r) != 0 || sgn(rest) != 0);
}

}  // namespace fit
