/*
 * Turns a fit's numbers into the caption texts and returns them together with the unrounded values
 * behind them.
 */
#include "text/result_captions.h"

#include <cmath>

#include "core/checked_arith.h"
#include "text/format_text.h"

namespace fit {

ResultCaptions FormatCaptions(long double M, long double B, long double R,
                              const SeparatorPair& separators) {
  ResultCaptions captions;
  // The sign is printed apart from the magnitude: -0.34 gives "-" and 0.3, negative zero gives
  // "+", a NaN "-".
  const char* sign = B >= 0.0L ? "+" : "-";
  captions.Equation =
      FormatText("Best fit line Y=%6.1fX %s %6.1f", {M, sign, std::fabs(B)}, separators);
  captions.R = FormatText("Correlation Coefficient (R)= %6.4f", {R}, separators);
  captions.M = M;
  captions.B = B;
  captions.RValue = R;
  captions.RSquared = CheckedMul(R, R);
  captions.R2 = FormatText("R Squared = %6.4f", {captions.RSquared}, separators);
  return captions;
}

}  // namespace fit
