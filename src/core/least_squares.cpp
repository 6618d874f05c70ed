/*
 * Takes the exact sums of a point list and turns them into slope, intercept and correlation.
 * ExactSumsOf gathers the sums, in parallel for long lists, and the FitLine overload on sums forms
 * exact numerators and denominators from them. Rounding happens only in the final quotients, so no
 * rounded value feeds another. LeastSquares maps a false result to the notice text.
 */
#include "core/least_squares.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#include "base/usable_cores.h"
#include "core/checked_arith.h"
#include "core/exact_round.h"

namespace fit {

namespace {

// From this many points the sums are taken on every core, each thread at least this many.
constexpr std::size_t kEveryCoreFrom = std::size_t{1} << 16;

long double Finite(long double v) {
  if (std::isinf(v)) RaiseArithError(ArithErrorKind::Overflow);
  return v;
}

}  // namespace

ExactFitSums ExactSumsOf(const TRealPointArray& points) {
  const std::size_t n = points.size();
  // 200000 / 65536 gives at most 3 threads; below 131072 points the plain loop runs.
  const std::size_t threads =
      std::min<std::size_t>(UsableCores(), std::max<std::size_t>(1, n / kEveryCoreFrom));
  ExactFitSums total;
  if (threads < 2) {
    for (const TRealPoint& p : points) total.Add(p.X, p.Y);
    return total;
  }
  std::vector<ExactFitSums> parts(threads);
  std::vector<std::exception_ptr> errors(threads);
  auto sum = [&](std::size_t k) {
    try {
      // Adjacent slices share a bound, so each point is added once: 10 points on 3 threads give
      // 0-3, 3-6, 6-10.
      for (std::size_t i = n * k / threads, end = n * (k + 1) / threads; i < end; ++i)
        parts[k].Add(points[i].X, points[i].Y);
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is kept for the
      // caller.
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t k = 1; k < threads; ++k) pool.emplace_back(sum, k);
  sum(0);
  for (std::thread& t : pool) t.join();
  // Rethrown only after every join, since the threads use these local vectors.
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
  for (const ExactFitSums& part : parts) total.Merge(part);
  return total;
}

bool FitLine(const ExactFitSums& sums, long double& M, long double& B, long double& R) {
  const ExactDyadic n{mpz_class(static_cast<unsigned long>(sums.N)), 0};
  const ExactDyadic sx = ToDyadic(sums.Sx), sy = ToDyadic(sums.Sy);
  const ExactDyadic dx = n * ToDyadic(sums.Sxx) - sx * sx;
  const ExactDyadic dy = n * ToDyadic(sums.Syy) - sy * sy;
  // Exact arithmetic makes equal X give exactly zero; this must precede the divisions.
  if (sums.N == 0 || Sign(dx) == 0 || Sign(dy) == 0) {
    M = B = R = 0.0L;
    return false;
  }
  const ExactDyadic nxy = n * ToDyadic(sums.Sxy) - sx * sy;
  const ExactDyadic spread = dx * dy, nxy2 = nxy * nxy;
  if (Sign(dx) < 0 || Sign(dy) < 0 || Sign(spread - nxy2) < 0)
    RaiseArithError(ArithErrorKind::InvalidOp);
  M = Finite(RoundQuotient(nxy, dx));
  // M's exact fraction is substituted, not its rounded value: (0,1), (1,3) give (4·1 - 2·1) /
  // (2·1) = 1.
  B = Finite(RoundQuotient(sy * dx - nxy * sx, n * dx));
  const long double r = RoundSqrtQuotient(nxy2, spread);
  // Squaring dropped the sign, which nxy restores.
  R = Sign(nxy) < 0 ? -r : r;
  return true;
}

bool FitLine(const TRealPointArray& points, long double& M, long double& B, long double& R) {
  return FitLine(ExactSumsOf(points), M, B, R);
}

std::string_view LeastSquares(const TRealPointArray& points, long double& M, long double& B,
                              long double& R) {
  return FitLine(points, M, B, R) ? std::string_view() : std::string_view(kLeastSquaresErrorText);
}

}  // namespace fit
