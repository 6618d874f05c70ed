#include "core/fit_statistics.h"

#include "core/fit_inference.h"
#include "core/least_squares.h"

namespace fit {

FitStatistics ComputeFitStatistics(const TRealPointArray& points) {
  return ComputeFitStatistics(ExactSumsOf(points));
}

// The first values of the full inference, which computes each of them exactly and rounds
// it once; the rest of it is left out.
FitStatistics ComputeFitStatistics(const ExactFitSums& sums) {
  const FitInference fit = InferFit(sums, InferenceOptions{});
  FitStatistics result;
  result.N = fit.N;
  result.Fitted = fit.Fitted;
  result.M = fit.M;
  result.B = fit.B;
  result.R = fit.R;
  result.RSquared = fit.R2;
  result.SeM = fit.SeM;
  result.SeB = fit.SeB;
  result.S = fit.S;
  return result;
}

}  // namespace fit
