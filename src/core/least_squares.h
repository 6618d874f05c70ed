// The straight line y = M·x + B fitted to a point list by linear least squares, and the
// correlation coefficient R: each the exact value for the points as held (every extended
// value an exact binary fraction), rounded once to the nearest extended real
// (core/exact_round.h). With the exact sums of core/exact_sums.h, n the number of points:
//   M = (n·Sxy - Sx·Sy) / (n·Sxx - Sx²)
//   B = (Sy - M·Sx) / n, with the exact M
//   R = (n·Sxy - Sx·Sy) / sqrt((n·Sxx - Sx²)·(n·Syy - Sy²))
// so |R| <= 1, and the same points give the same bits in any order and on any number of
// cores.
//
//   the five built-in points      -> M = 2.18 (4000:8B851EB851EB851F),
//                                    B = -0.34000000000000000006 (-3FFD:AE147AE147AE147D),
//                                    R = 0.994615 to six places (3FFE:FE9F164AE026600B)
//   (0,0), (1,1)                  -> M = 1, B = +0, R = 1 exactly
//   (1,5), (1 + 2^-40, 6)         -> M = 2^40 (4027:8000000000000000),
//                                    B = -(2^40 - 5) (-4026:FFFFFFFFFB000000)
//   (0,2), (1,2), (2,2)           -> the notice "LeastSquares() Error - X or Y  values
//                                    cannot all be the same", M = B = R = 0
//   (0,0.1) ... (4,0.1)           -> the notice: all Y are equal
//   (0,-max), (1,max)             -> throws ArithError(Overflow): M = 2·max, past the
//                                    largest finite value (M, B and R are not stored)
//
// The fit fails, with the notice and zeros, exactly when there is no point, when all X are
// equal or when all Y are equal. M or B beyond the largest finite value throws
// ArithError(Overflow), M being stored before B is computed. The sums themselves never
// overflow or underflow: 1e4000-sized data fit.
#pragma once

#include <string_view>

#include "core/exact_sums.h"
#include "core/points.h"

namespace fit {

inline constexpr const char* kLeastSquaresErrorText =
    "LeastSquares() Error - X or Y  values cannot all be the same";

// The fit, and its notice: kLeastSquaresErrorText where the fit fails (M = B = R = 0), empty
// where it succeeds. Nothing is shown; the caller shows the notice.
[[nodiscard]] std::string_view LeastSquares(const TRealPointArray& points, long double& M,
                                            long double& B, long double& R);

// LeastSquares without its notice: false (and zeros) where it would give it.
bool FitLine(const TRealPointArray& points, long double& M, long double& B, long double& R);
// The same from the points' exact sums. Sums that no points can have (read from a text
// whose Sxx, Syy and Sxy break the Cauchy-Schwarz inequality) throw ArithError(InvalidOp).
bool FitLine(const ExactFitSums& sums, long double& M, long double& B, long double& R);

// The exact sums of the points, on every core for a large list.
ExactFitSums ExactSumsOf(const TRealPointArray& points);

}  // namespace fit
