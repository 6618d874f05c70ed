// The tail probabilities and quantiles that the fit's tests and intervals need: Student's t
// and Fisher's F, in extended arithmetic, by Boost.Math (its students_t and fisher_f
// distributions at long double). Each value is the library's, not an exact one: a few
// units in the last place from the true value (README: the measured figures), and p
// values keep their relative accuracy deep in the tail, being computed as upper tails,
// never as 1 - cdf. A p value of e^-x with a large x carries x's own last-place error
// times x, so that far in the tail of many df its error grows with -ln p.
//
//   StudentTTwoSidedP(2, 10)             -> 0.07338803477074036566...   P(|T| >= 2), 10 df
//   StudentTTwoSidedP(-2, 10)            -> the same: the sign of t does not matter
//   StudentTTwoSidedP(100, 1e6)          -> 1.64879210798255e-2163 (to 15 digits)
//   StudentTTwoSidedP(inf, 3)            -> 0
//   StudentTCritical(0.95, 10)           -> 2.2281388519862747...   P(|T| <= q) = 0.95
//   StudentTCritical(0.99, 1)            -> 63.656741162871581...
//   FisherFUpperP(4, 1, 10)              -> 0.07338803477074036566...   P(F >= 4), (1, 10) df
//   FisherFUpperP(inf, 1, 10)            -> 0
//
// Undefined arguments give NaN and raise nothing: a NaN statistic, df <= 0 or NaN (the fit
// of two points has none), a level outside 0 < level < 1, F < 0. No function here reads
// or sets the floating-point environment, and none throws.
#pragma once

namespace fit {

// P(|T| >= |t|) for T of Student's t distribution with `df` degrees of freedom.
long double StudentTTwoSidedP(long double t, long double df);

// The q > 0 with P(|T| <= q) = level: the half-width of a confidence interval at `level`
// in units of the standard error. Formed as the upper quantile at (1 - level) / 2.
long double StudentTCritical(long double level, long double df);

// P(F' >= f) for F' of Fisher's F distribution with (df1, df2) degrees of freedom.
long double FisherFUpperP(long double f, long double df1, long double df2);

}  // namespace fit
