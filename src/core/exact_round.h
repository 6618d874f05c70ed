// Exact values as GMP integers times a power of two, and the one rounding of an exact
// quotient, or of the square root of one, to the nearest extended real.
//
// The rounding is to nearest with ties to even, on the subnormal grid below 2^-16382
// (gradual underflow); an exact zero gives +0, and a non-zero value that rounds to zero
// keeps its sign as -0 or +0; a value at or above the largest finite plus half a unit in
// its last place gives an infinity of its sign (the caller decides whether that is an
// error).
//
//   RoundQuotient(1, 10, 0)              -> 0.1L, the extended value nearest 1/10
//   RoundQuotient(-1, 3, -16400)         -> -(1/3)·2^-16400 on the subnormal grid
//   RoundQuotient(1, 1, -16446)          -> +0: exactly half the smallest subnormal, tie to
//                                           the even 0
//   RoundQuotient(-3, 1, -16447)         -> -2^-16445, the smallest subnormal (3/4 of it)
//   RoundQuotient(0, 7, 5)               -> +0
//   RoundQuotient(1, 1, 16384)           -> +infinity
//   RoundSqrtQuotient(2, 1, 0)           -> sqrtl(2.0L), the extended value nearest sqrt(2)
//   RoundSqrtQuotient(9, 4, -2)          -> 0.75 exactly
// The square root asks for num/den >= 0; den is never 0.
#pragma once

#include <gmpxx.h>

#include "core/exact_sums.h"

namespace fit {

// Mantissa·2^Exponent, exactly.
struct ExactDyadic {
  mpz_class Mantissa;
  long Exponent = 0;
};

// The exact value of a sum.
ExactDyadic ToDyadic(const ExactSum& sum);

ExactDyadic operator*(const ExactDyadic& a, const ExactDyadic& b);
ExactDyadic operator+(const ExactDyadic& a, const ExactDyadic& b);
ExactDyadic operator-(const ExactDyadic& a, const ExactDyadic& b);
inline int Sign(const ExactDyadic& a) {
  return sgn(a.Mantissa);
}

// num/den·2^exp2 and sqrt(num/den·2^exp2), each rounded once.
long double RoundQuotient(const mpz_class& num, const mpz_class& den, long exp2);
long double RoundSqrtQuotient(const mpz_class& num, const mpz_class& den, long exp2);
// The same for a quotient of two exact values.
inline long double RoundQuotient(const ExactDyadic& num, const ExactDyadic& den) {
  return RoundQuotient(num.Mantissa, den.Mantissa, num.Exponent - den.Exponent);
}
inline long double RoundSqrtQuotient(const ExactDyadic& num, const ExactDyadic& den) {
  return RoundSqrtQuotient(num.Mantissa, den.Mantissa, num.Exponent - den.Exponent);
}

}  // namespace fit
