// The window's three result captions, as the calculation writes them after a fit, with the
// separators it runs with; the batch mode writes the same for --format=captions.
//   FormatCaptions(2.18L, -0.34L, 0.9946149761964533382L)
//     -> Equation "Best fit line Y=   2.2X -    0.3"
//        R        "Correlation Coefficient (R)= 0.9946"
//        R2       "R Squared = 0.9893"
#pragma once

#include <string>

#include "text/separators.h"

namespace fit {

struct ResultCaptions {
  std::string Equation;  // UTF-8
  std::string R;
  std::string R2;
  // The values the captions show: the fit's M, B and R, and R * R.
  long double M = 0.0L, B = 0.0L, RValue = 0.0L, RSquared = 0.0L;
};

// The captions of a fit's M, B and R (R2 = R * R, which throws ArithError on overflow).
ResultCaptions FormatCaptions(long double M, long double B, long double R,
                              const SeparatorPair& separators = {});

}  // namespace fit
