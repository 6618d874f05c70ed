// The straight line y = M·x + B fitted to a point list by linear least squares, and the
// correlation coefficient R, in extended arithmetic with a fixed order of operations.
//
//   the five built-in points      -> M = 2.18, B = -0.34, R = 0.994615 (to six places)
//   (0,0), (1,1)                  -> M = 1, B = 0, R = 1 + 2^-63
//   (0,2), (1,2), (2,2)           -> the notice "LeastSquares() Error - X or Y  values
//                                    cannot all be the same", M = B = R = 0
//   (1,5), (1 + 2^-40, 6)         -> the notice: the two rounded X products are equal
//   (0,0.1) ... (4,0.1)           -> M = 0, B = 0.1, R = 0: the Y products differ by rounding
//   (0,0.1) ... (7,0.1)           -> throws ArithError(InvalidOp): the Y variance term
//                                    rounds negative; M and B are already stored
//
// Degenerate lists (no points, one point, all X equal, all Y equal, as the exact test of
// the rounded products sees them) show the notice once and give zeros; arithmetic errors
// in the formulas propagate as ArithError.
#pragma once

#include "core/points.h"

namespace fit {

inline constexpr const char* kLeastSquaresErrorText =
    "LeastSquares() Error - X or Y  values cannot all be the same";

void LeastSquares(const TRealPointArray& points, long double& M, long double& B, long double& R);

// LeastSquares without its notice: false (and zeros) where it would show it.
bool FitLine(const TRealPointArray& points, long double& M, long double& B, long double& R);
// The same, also giving the sum of X of its pass over the points (set before the test of
// the products, so also when it returns false): the bits a second pass would add up.
bool FitLine(const TRealPointArray& points, long double& M, long double& B, long double& R,
             long double& sumXOut);

}  // namespace fit
