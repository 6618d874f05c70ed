#include "core/fit_statistics.h"

#include <cmath>
#include <limits>

#include "core/checked_arith.h"
#include "core/least_squares.h"

namespace fit {

FitStatistics ComputeFitStatistics(const TRealPointArray& points) {
  constexpr long double kUndefined = std::numeric_limits<long double>::quiet_NaN();
  FitStatistics result;
  result.N = points.size();
  result.SeM = result.SeB = result.S = kUndefined;
  long double m = 0.0L, b = 0.0L, r = 0.0L, sumX = 0.0L;
  result.Fitted = FitLine(points, m, b, r, sumX);
  if (!result.Fitted) {
    result.M = result.B = result.R = result.RSquared = kUndefined;
    return result;
  }
  result.M = m;
  result.B = b;
  result.R = r;
  result.RSquared = CheckedMul(r, r);
  if (result.N <= 2) return result;

  // The fit passed its test, so its sum of X is finite; the second pass needs their mean.
  const long double n = static_cast<long double>(result.N);
  const long double xMean = CheckedDiv(sumX, n);
  // Plain arithmetic first: both sums add squares, so once a term is infinite or NaN the
  // sum stays non-finite, and only then is the pass made again operation by operation, for
  // the error of the first one that fails. The same operations in the same order either way.
  long double sxx = 0.0L, ssr = 0.0L;
  for (const TRealPoint& p : points) {
    const long double dx = p.X - xMean;
    sxx += dx * dx;
    const long double e = p.Y - m * p.X - b;
    ssr += e * e;
  }
  if (!std::isfinite(sxx) || !std::isfinite(ssr)) {
    sxx = ssr = 0.0L;
    for (const TRealPoint& p : points) {
      const long double dx = CheckedSub(p.X, xMean);
      sxx = CheckedAdd(sxx, CheckedMul(dx, dx));
      const long double e = CheckedSub(CheckedSub(p.Y, CheckedMul(m, p.X)), b);
      ssr = CheckedAdd(ssr, CheckedMul(e, e));
    }
  }
  const long double s = CheckedSqrt(CheckedDiv(ssr, CheckedSub(n, 2.0L)));
  result.S = s;
  result.SeM = CheckedDiv(s, CheckedSqrt(sxx));
  const long double spread =
      CheckedAdd(CheckedDiv(1.0L, n), CheckedDiv(CheckedMul(xMean, xMean), sxx));
  result.SeB = CheckedMul(s, CheckedSqrt(spread));
  return result;
}

}  // namespace fit
