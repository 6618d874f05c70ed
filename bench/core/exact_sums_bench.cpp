// The exact sums of a fit on one core, per point, beside what a minimal reader spends on
// the same point, in one run:
//   - ExactFitSums::Add over 10^7 extended points (the five exact sums and the count);
//   - the five plain extended sums over the same points (what the exact ones replace);
//   - std::from_chars of a "%.3f %.3f" line into two doubles with their five double sums
//     (the per-line work of a minimal batch reader).
// The summary prints ns per point and the share the exact sums add to the minimal
// reader's line: (reader + exact sums) / reader (goal: at most 1.5x).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/fastest_reporter.h"
#include "core/exact_sums.h"
#include "core/points.h"

namespace {

constexpr std::size_t kPoints = 10'000'000;

struct Data {
  fit::TRealPointArray points;
  std::string text;  // the same points as "%.3f %.3f\n" lines
};

const Data& TheData() {
  static const Data data = [] {
    Data d;
    d.points.reserve(kPoints);
    d.text.reserve(kPoints * 20);
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    char line[64];
    for (std::size_t i = 0; i < kPoints; ++i) {
      const double x = static_cast<double>(i) * 1e-3;
      const double y = 2.5 * x + 1.0 + noise(rng);
      const int n = std::snprintf(line, sizeof line, "%.3f %.3f\n", x, y);
      d.text.append(line, static_cast<std::size_t>(n));
      d.points.push_back({x, y});
    }
    return d;
  }();
  return data;
}

void BM_ExactFitSums(benchmark::State& state) {
  const fit::TRealPointArray& points = TheData().points;
  for (auto _ : state) {
    fit::ExactFitSums sums;
    for (const fit::TRealPoint& p : points) sums.Add(p.X, p.Y);
    benchmark::DoNotOptimize(sums.N);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void BM_PlainFiveSums(benchmark::State& state) {
  const fit::TRealPointArray& points = TheData().points;
  for (auto _ : state) {
    long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (const fit::TRealPoint& p : points) {
      sx += p.X;
      sy += p.Y;
      sxx += p.X * p.X;
      syy += p.Y * p.Y;
      sxy += p.X * p.Y;
    }
    benchmark::DoNotOptimize(sx + sy + sxx + syy + sxy);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void BM_FromCharsReader(benchmark::State& state) {
  const std::string& text = TheData().text;
  for (auto _ : state) {
    const char* p = text.data();
    const char* const end = p + text.size();
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    while (p < end) {
      double x, y;
      p = std::from_chars(p, end, x).ptr + 1;
      p = std::from_chars(p, end, y).ptr + 1;
      sx += x;
      sy += y;
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
    }
    benchmark::DoNotOptimize(sx + sy + sxx + syy + sxy);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPoints));
}

BENCHMARK(BM_ExactFitSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFiveSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromCharsReader)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!fit::bench::InitializeRepeated(argc, argv)) return 1;
  TheData();
  fit::bench::FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double perPoint = 1e6 / static_cast<double>(kPoints);  // ms per run -> ns per point
  const double exact = reporter.Fastest("BM_ExactFitSums") * perPoint;
  const double plain = reporter.Fastest("BM_PlainFiveSums") * perPoint;
  const double reader = reporter.Fastest("BM_FromCharsReader") * perPoint;
  std::printf("\nFastest repetition of each, %zu points, ns per point:\n", kPoints);
  std::printf("  ExactFitSums::Add %.2f, plain extended sums %.2f, from_chars reader %.2f\n", exact,
              plain, reader);
  std::printf("  (reader + exact sums) / reader = %.2fx  (goal: at most 1.5x)  %s\n",
              (reader + exact) / reader, (reader + exact) / reader <= 1.5 ? "met" : "MISSED");
  return 0;
}
