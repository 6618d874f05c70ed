#include "core/least_squares.h"

#include <cmath>

#include "core/checked_arith.h"
#include "report/notice.h"

namespace fit {

void LeastSquares(const TRealPointArray& points, long double& M, long double& B, long double& R) {
  long double sumX = 0.0L, sumY = 0.0L, sumX2 = 0.0L, sumY2 = 0.0L, sumXY = 0.0L;
  // Plain arithmetic in the loop: from finite inputs the only possible error is an
  // overflow of a product or a sum, and a sum that once became infinite stays non-finite,
  // so the five sums tested after the loop find it.
  for (const TRealPoint& p : points) {
    sumX += p.X;
    sumY += p.Y;
    sumX2 += p.X * p.X;
    sumY2 += p.Y * p.Y;
    sumXY += p.X * p.Y;
  }
  if (!std::isfinite(sumX) || !std::isfinite(sumY) || !std::isfinite(sumX2) ||
      !std::isfinite(sumY2) || !std::isfinite(sumXY))
    RaiseArithError(ArithErrorKind::Overflow);

  const long double n = static_cast<long double>(points.size());
  const long double nSumX2 = CheckedMul(n, sumX2);
  const long double sumXSq = CheckedMul(sumX, sumX);
  bool degenerate = nSumX2 == sumXSq;
  if (!degenerate) {
    const long double nSumY2 = CheckedMul(n, sumY2);
    const long double sumYSq = CheckedMul(sumY, sumY);
    degenerate = nSumY2 == sumYSq;
  }
  if (degenerate) {
    ShowNotice(kLeastSquaresErrorText);
    M = 0.0L;
    B = 0.0L;
    R = 0.0L;
    return;
  }

  M = CheckedDiv(CheckedSub(CheckedMul(n, sumXY), CheckedMul(sumX, sumY)),
                 CheckedSub(nSumX2, sumXSq));
  B = CheckedDiv(CheckedSub(sumY, CheckedMul(M, sumX)), n);
  const long double sx = CheckedSqrt(CheckedSub(sumX2, CheckedDiv(sumXSq, n)));
  const long double sy = CheckedSqrt(CheckedSub(sumY2, CheckedDiv(CheckedMul(sumY, sumY), n)));
  R = CheckedDiv(CheckedSub(sumXY, CheckedDiv(CheckedMul(sumX, sumY), n)), CheckedMul(sx, sy));
}

}  // namespace fit
