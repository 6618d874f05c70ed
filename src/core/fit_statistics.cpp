#include "core/fit_statistics.h"

#include <limits>

#include "core/exact_round.h"
#include "core/least_squares.h"

namespace fit {

FitStatistics ComputeFitStatistics(const TRealPointArray& points) {
  return ComputeFitStatistics(ExactSumsOf(points));
}

FitStatistics ComputeFitStatistics(const ExactFitSums& sums) {
  constexpr long double kUndefined = std::numeric_limits<long double>::quiet_NaN();
  FitStatistics result;
  result.N = sums.N;
  result.SeM = result.SeB = result.S = kUndefined;
  result.Fitted = FitLine(sums, result.M, result.B, result.R);
  if (!result.Fitted) {
    result.M = result.B = result.R = result.RSquared = kUndefined;
    return result;
  }
  // In n² times the centred sums: dx = n·Sxx_c, dy = n·Syy_c, nxy = n·Sxy_c, all exact;
  // FitLine has checked that dx, dy > 0 and dx·dy >= nxy².
  const ExactDyadic n{mpz_class(static_cast<unsigned long>(sums.N)), 0};
  const ExactDyadic sx = ToDyadic(sums.Sx), sy = ToDyadic(sums.Sy), sxx = ToDyadic(sums.Sxx);
  const ExactDyadic dx = n * sxx - sx * sx;
  const ExactDyadic dy = n * ToDyadic(sums.Syy) - sy * sy;
  const ExactDyadic nxy = n * ToDyadic(sums.Sxy) - sx * sy;
  const ExactDyadic nxy2 = nxy * nxy, spread = dx * dy;
  result.RSquared = RoundQuotient(nxy2, spread);
  if (sums.N <= 2) return result;

  // q = dx·dy - nxy² = n³·SSR·Sxx_c, so that
  //   S²   = SSR/(n-2)              = q / (n(n-2)·dx)
  //   SeM² = S²/Sxx_c               = q / ((n-2)·dx²)
  //   SeB² = S²·(1/n + Sx²/(n·dx))  = S²·Sxx/dx = q·Sxx / (n(n-2)·dx²)
  const ExactDyadic q = spread - nxy2;
  const ExactDyadic n2{mpz_class(static_cast<unsigned long>(sums.N - 2)), 0};
  const ExactDyadic dx2 = dx * dx;
  result.S = RoundSqrtQuotient(q, n * n2 * dx);
  result.SeM = RoundSqrtQuotient(q, n2 * dx2);
  result.SeB = RoundSqrtQuotient(q * sxx, n * n2 * dx2);
  return result;
}

}  // namespace fit
