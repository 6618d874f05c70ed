// The fit with the statistics a script wants beside it: the standard errors of M and B and
// the residual standard deviation, in extended arithmetic.
//
// M, B and R are LeastSquares' own (core/least_squares.h), bit for bit, and R2 = R * R as
// the window's caption shows it. The spread comes from a second pass over the points, not
// from 1 - R2 (which loses half the digits on a good fit):
//   xMean = SumX / n;  Sxx = sum of (x - xMean)^2;  SSR = sum of (y - M*x - B)^2
//   s    = sqrt(SSR / (n - 2))            the residual standard deviation
//   SeM  = s / sqrt(Sxx)                  the standard error of M
//   SeB  = s * sqrt(1/n + xMean^2 / Sxx)  the standard error of B
// each operation checked as the core's arithmetic is (core/checked_arith.h). Sxx and SSR
// add their terms in order in chunks of 2^15 points, then the chunks' sums in order: the
// plain sums up to 2^15 points, and the same bits on any number of cores (large lists
// are summed on all of them).
//
//   the five built-in points -> M = 2.18, B = -0.34, R = 0.994615..., S = sqrt(0.172)
//                               = 0.4147288..., SeM = S / sqrt(10) = 0.1311487...,
//                               SeB = S * sqrt(1.1) = 0.4349712...
//   (0,0), (1,1)             -> Fitted, M = 1, B = 0, R = 1 + 2^-63; S, SeM, SeB NaN (n <= 2)
//   (0,2), (1,2), (2,2)      -> Fitted false, every value NaN; no notice is shown
//   NIST StRD Norris (36 points) -> S = 0.884796396144373, SeM = 4.29796848199937E-04,
//                               SeB = 0.232818234301152 (to 13 significant digits or more)
//
// Fitted is false exactly when LeastSquares would show its notice: the same test of the
// rounded products. An arithmetic error (an overflow, a variance that rounds to zero or
// below) throws ArithError as the fit does.
#pragma once

#include <cstddef>

#include "core/points.h"

namespace fit {

struct FitStatistics {
  std::size_t N = 0;     // the number of points
  bool Fitted = false;   // false: fewer than two different X or all Y equal
  long double M = 0.0L;  // NaN when not Fitted, likewise below
  long double B = 0.0L;
  long double R = 0.0L;
  long double RSquared = 0.0L;
  long double SeM = 0.0L;  // NaN when N <= 2
  long double SeB = 0.0L;  // NaN when N <= 2
  long double S = 0.0L;    // the residual standard deviation; NaN when N <= 2
};

FitStatistics ComputeFitStatistics(const TRealPointArray& points);

}  // namespace fit
