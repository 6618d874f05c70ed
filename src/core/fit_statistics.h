// The fit with the statistics a script wants beside it: R squared, the standard errors of
// M and B and the residual standard deviation, each the exact value for the points as
// held, rounded once to the nearest extended real as M, B and R are (core/least_squares.h,
// whose values these M, B and R are, bit for bit). From the exact centred sums
//   Sxx_c = Sxx - Sx²/n,  Syy_c = Syy - Sy²/n,  Sxy_c = Sxy - Sx·Sy/n:
//   R2   = Sxy_c² / (Sxx_c·Syy_c)              (the exact R², not R·R rounded)
//   SSR  = Syy_c - Sxy_c² / Sxx_c              the sum of the squared residuals
//   S    = sqrt(SSR / (n - 2))                 the residual standard deviation
//   SeM  = S / sqrt(Sxx_c)                     the standard error of M
//   SeB  = S · sqrt(1/n + (Sx/n)² / Sxx_c)     the standard error of B
//
//   the five built-in points -> M = 2.18, B = -0.34000000000000000006, R = 0.994615...,
//                               R2 = 0.989259..., S = sqrt(0.172) = 0.4147288...,
//                               SeM = S / sqrt(10) = 0.1311487..., SeB = S·sqrt(1.1)
//                               = 0.4349712...
//   (0,0), (1,1)             -> Fitted, M = 1, B = +0, R = R2 = 1; S, SeM, SeB NaN (n <= 2)
//   (0,0), (1,1), (2,2)      -> Fitted, S = SeM = SeB = +0: the points lie on the line
//   (0,2), (1,2), (2,2)      -> Fitted false, every value NaN; no notice is shown
//   NIST StRD Norris (36 points) -> S = 0.884796396144373, SeM = 4.29796848199937E-04,
//                               SeB = 0.232818234301152 (to 13 significant digits or more)
//
// Fitted is false exactly when LeastSquares would show its notice. M or B past the range
// throws ArithError(Overflow) as the fit does; a statistic past it is +infinity, for the
// caller to report:
//   (0,0), (2^-10,0), (0,max), (2^-10,max) -> M = +0, B = max/2, SeB = max/2, S = max/sqrt(2),
//                               SeM = S / 2^-10 = +infinity
#pragma once

#include <cstdint>

#include "core/exact_sums.h"
#include "core/points.h"

namespace fit {

struct FitStatistics {
  std::uint64_t N = 0;   // the number of points
  bool Fitted = false;   // false: no point, all X equal or all Y equal
  long double M = 0.0L;  // NaN when not Fitted, likewise below
  long double B = 0.0L;
  long double R = 0.0L;
  long double RSquared = 0.0L;
  long double SeM = 0.0L;  // NaN when N <= 2
  long double SeB = 0.0L;  // NaN when N <= 2
  long double S = 0.0L;    // the residual standard deviation; NaN when N <= 2
};

FitStatistics ComputeFitStatistics(const TRealPointArray& points);
FitStatistics ComputeFitStatistics(const ExactFitSums& sums);

}  // namespace fit
