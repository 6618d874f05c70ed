#include "core/least_squares.h"

#include <cmath>

#include "core/checked_arith.h"
#include "report/notice.h"

namespace fit {

bool FitLine(const TRealPointArray& points, long double& M, long double& B, long double& R) {
  long double sumX = 0.0L;
  return FitLine(points, M, B, R, sumX);
}

bool FitLine(const TRealPointArray& points, long double& M, long double& B, long double& R,
             long double& sumXOut) {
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
  sumXOut = sumX;

  // From here on each operation is its own statement, so that the first one to fail is
  // the one that raises, in the order written.
  const long double n = static_cast<long double>(points.size());
  const long double nSumX2 = CheckedMul(n, sumX2);
  const long double sumXSq = CheckedMul(sumX, sumX);
  bool degenerate = nSumX2 == sumXSq;
  long double sumYSq = 0.0L;
  if (!degenerate) {
    const long double nSumY2 = CheckedMul(n, sumY2);
    sumYSq = CheckedMul(sumY, sumY);
    degenerate = nSumY2 == sumYSq;
  }
  if (degenerate) {
    M = 0.0L;
    B = 0.0L;
    R = 0.0L;
    return false;
  }

  // M, then B, are stored as soon as they are known: an error further on leaves them.
  const long double nSumXY = CheckedMul(n, sumXY);
  const long double sumXSumY = CheckedMul(sumX, sumY);
  const long double mNum = CheckedSub(nSumXY, sumXSumY);
  const long double mDen = CheckedSub(nSumX2, sumXSq);  // never 0: the test above
  M = CheckedDiv(mNum, mDen);
  B = CheckedDiv(CheckedSub(sumY, CheckedMul(M, sumX)), n);

  const long double sx = CheckedSqrt(CheckedSub(sumX2, CheckedDiv(sumXSq, n)));
  const long double sy = CheckedSqrt(CheckedSub(sumY2, CheckedDiv(sumYSq, n)));
  const long double rNum = CheckedSub(sumXY, CheckedDiv(sumXSumY, n));
  const long double rDen = CheckedMul(sx, sy);
  R = CheckedDiv(rNum, rDen);
  return true;
}

void LeastSquares(const TRealPointArray& points, long double& M, long double& B, long double& R) {
  if (!FitLine(points, M, B, R)) ShowNotice(kLeastSquaresErrorText);
}

}  // namespace fit
