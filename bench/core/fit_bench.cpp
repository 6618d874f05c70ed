// LeastSquares on 10^7 points, side by side with two baselines in one run:
//   - one plain extended pass that only sums X over the same array (target: LeastSquares
//     takes at most 2x its time), and
//   - gsl_fit_linear on the same values as doubles (target: LeastSquares at least 3x
//     faster).
// Each benchmark is repeated (interleaved at random, so load on the machine falls on all
// of them alike); the summary takes the fastest repetition of each and prints the ratios.
#include <benchmark/benchmark.h>
#include <gsl/gsl_fit.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/fastest_reporter.h"
#include "core/least_squares.h"
#include "core/points.h"

namespace {

constexpr std::size_t kPoints = 10'000'000;

// The same values twice: as extended points for the fit, as doubles for GSL.
struct Data {
  fit::TRealPointArray points;
  std::vector<double> x, y;
};

const Data& TheData() {
  static const Data data = [] {
    Data d;
    d.points.reserve(kPoints);
    d.x.reserve(kPoints);
    d.y.reserve(kPoints);
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (std::size_t i = 0; i < kPoints; ++i) {
      const double x = static_cast<double>(i) * 1e-3;
      const double y = 2.5 * x + 1.0 + noise(rng);
      d.x.push_back(x);
      d.y.push_back(y);
      d.points.push_back({x, y});
    }
    return d;
  }();
  return data;
}

void BM_LeastSquares(benchmark::State& state) {
  const fit::TRealPointArray& points = TheData().points;
  for (auto _ : state) {
    long double M, B, R;
    benchmark::DoNotOptimize(fit::LeastSquares(points, M, B, R));
    benchmark::DoNotOptimize(M);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(R);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void BM_PlainSumX(benchmark::State& state) {
  const fit::TRealPointArray& points = TheData().points;
  for (auto _ : state) {
    long double sumX = 0.0L;
    for (const fit::TRealPoint& p : points) sumX += p.X;
    benchmark::DoNotOptimize(sumX);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void BM_GslFitLinear(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) {
    double c0, c1, cov00, cov01, cov11, sumsq;
    gsl_fit_linear(d.x.data(), 1, d.y.data(), 1, d.x.size(), &c0, &c1, &cov00, &cov01, &cov11,
                   &sumsq);
    benchmark::DoNotOptimize(c0);
    benchmark::DoNotOptimize(c1);
    benchmark::DoNotOptimize(sumsq);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.x.size()));
}

BENCHMARK(BM_LeastSquares)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSumX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GslFitLinear)->Unit(benchmark::kMillisecond);

// Both fits must agree on the line, or the comparison is not of the same work. The
// intercept is compared on the scale of the Y values, which GSL's running means carry.
void CheckSameLine() {
  const Data& d = TheData();
  long double M, B, R;
  (void)fit::LeastSquares(d.points, M, B, R);
  double c0, c1, cov00, cov01, cov11, sumsq;
  gsl_fit_linear(d.x.data(), 1, d.y.data(), 1, d.x.size(), &c0, &c1, &cov00, &cov01, &cov11,
                 &sumsq);
  if (std::fabs(static_cast<double>(M) - c1) > 1e-9 * std::fabs(c1) ||
      std::fabs(static_cast<double>(B) - c0) >
          1e-9 * (std::fabs(c0) + std::fabs(c1) * d.x.back())) {
    std::fprintf(stderr, "fits disagree: M=%.17Lg B=%.17Lg, GSL slope=%.17g intercept=%.17g\n", M,
                 B, c1, c0);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!fit::bench::InitializeRepeated(argc, argv)) return 1;

  CheckSameLine();
  fit::bench::FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double fit = reporter.Fastest("BM_LeastSquares");
  const double sum = reporter.Fastest("BM_PlainSumX");
  const double gsl = reporter.Fastest("BM_GslFitLinear");
  std::printf("\nFastest repetition of each, %zu points:\n", kPoints);
  std::printf("  LeastSquares / plain extended sum of X = %.2fx  (target: at most 2x)  %s\n",
              fit / sum, fit / sum <= 2.0 ? "met" : "MISSED");
  std::printf("  gsl_fit_linear / LeastSquares          = %.2fx  (target: at least 3x) %s\n",
              gsl / fit, gsl / fit >= 3.0 ? "met" : "MISSED");
  return 0;
}
