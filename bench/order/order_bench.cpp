// SortPointsByX against the exchange procedure it reproduces, on the same lists, side by
// side in one run; then a table of the times, their ratio and whether the permutations
// were identical.
//
//   build/<dir>/bench/order/order_bench            all sizes (the procedure at 10^5 takes
//                                                  several seconds per list shape)
//   order_bench --benchmark_filter=/1000/          one size only
//   order_bench --benchmark_filter='/1000000|/10000000'   the sizes of large files
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/time_recorder.h"
#include "core/point_order.h"
#include "support/exchange_order.h"

namespace {

using fit::TRealPointArray;

enum class Shape { Random, Replicates, Ascending, Descending, AllEqual };
const std::pair<Shape, const char*> kShapes[] = {{Shape::Random, "random"},
                                                 {Shape::Replicates, "replicates"},
                                                 {Shape::Ascending, "ascending"},
                                                 {Shape::Descending, "descending"},
                                                 {Shape::AllEqual, "all-equal"}};

// X as a "%.3f" text reads back; Y carries the original index, which makes the
// permutation visible.
TRealPointArray MakePoints(Shape shape, std::size_t n) {
  std::mt19937_64 rng(12345 + n);
  std::vector<long long> milli(n);
  switch (shape) {
    case Shape::Random: {
      // Values in [-1000, 1000): ties appear as n grows (about 1 in 4 at 10^6).
      std::uniform_int_distribution<long long> d(-1000000, 999999);
      for (auto& m : milli) m = d(rng);
      break;
    }
    case Shape::Replicates: {
      // Every value three times, as repeated measurements at the same X, in random order.
      std::uniform_int_distribution<long long> d(-1000000, 999999);
      for (std::size_t i = 0; i < n; ++i) milli[i] = i % 3 == 0 ? d(rng) : milli[i - i % 3];
      std::shuffle(milli.begin(), milli.end(), rng);
      break;
    }
    case Shape::Ascending:
      for (std::size_t i = 0; i < n; ++i) milli[i] = static_cast<long long>(i);
      break;
    case Shape::Descending:
      for (std::size_t i = 0; i < n; ++i) milli[i] = static_cast<long long>(n - i);
      break;
    case Shape::AllEqual:  // one group of ties, the most work for placing them
      std::fill(milli.begin(), milli.end(), 1500);
      break;
  }
  TRealPointArray points(n);
  for (std::size_t i = 0; i < n; ++i)
    points[i] = {static_cast<long double>(milli[i]) / 1000.0L, static_cast<long double>(i)};
  return points;
}

// Whether the procedure and the sort agreed, by "shape/n".
std::map<std::string, bool> gIdentical;

template <void (*Sort)(TRealPointArray&)>
void BM_Sort(benchmark::State& state, Shape shape, std::string key) {
  const TRealPointArray input = MakePoints(shape, static_cast<std::size_t>(state.range(0)));
  TRealPointArray points;
  for (auto _ : state) {
    points = input;
    const auto start = std::chrono::steady_clock::now();
    Sort(points);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    benchmark::DoNotOptimize(points.data());
  }
  if (Sort == &fit::testing::SortPointsByExchange) {
    TRealPointArray fast = input;
    fit::SortPointsByX(fast);
    bool same = fast.size() == points.size();
    for (std::size_t i = 0; same && i < fast.size(); ++i) same = fast[i].Y == points[i].Y;
    gIdentical[key] = same;
    if (!same) state.SkipWithError("the permutations differ");
  }
}

// With the default options, as the program calls it.
void SortFast(TRealPointArray& points) {
  fit::SortPointsByX(points);
}

using Recorder = fit::bench::TimeRecorder;

}  // namespace

int main(int argc, char** argv) {
  const long sizes[] = {1000, 10000, 100000, 1000000, 10000000};
  for (const auto& [shape, shapeName] : kShapes) {
    for (long n : sizes) {
      const std::string key = std::string(shapeName) + "/" + std::to_string(n);
      benchmark::RegisterBenchmark(("fast/" + key).c_str(), BM_Sort<SortFast>, shape, key)
          ->Arg(n)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
      if (n <= 100000)
        benchmark::RegisterBenchmark(("literal/" + key).c_str(),
                                     BM_Sort<fit::testing::SortPointsByExchange>, shape, key)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
  }
  Recorder recorder;
  if (!fit::bench::RunRecorded(argc, argv, recorder)) return 1;

  auto timeOf = [&](const std::string& which, const std::string& key) {
    const auto it = recorder.seconds.find(which + "/" + key);
    return it == recorder.seconds.end() ? -1.0 : it->second;
  };
  std::printf("\n%-11s %8s %14s %14s %12s %s\n", "shape", "n", "sort [ms]", "literal [ms]",
              "literal/sort", "identical");
  for (const auto& [shape, shapeName] : kShapes) {
    for (long n : sizes) {
      const std::string key = std::string(shapeName) + "/" + std::to_string(n);
      const double fast = timeOf("fast", key), literal = timeOf("literal", key);
      if (fast < 0 && literal < 0) continue;
      std::printf("%-11s %8ld ", shapeName, n);
      fast < 0 ? std::printf("%14s ", "-") : std::printf("%14.3f ", fast * 1e3);
      literal < 0 ? std::printf("%14s ", "-") : std::printf("%14.3f ", literal * 1e3);
      (fast > 0 && literal > 0) ? std::printf("%11.0fx ", literal / fast)
                                : std::printf("%12s ", "-");
      const auto same = gIdentical.find(key);
      std::printf("%s\n", same == gIdentical.end() ? "-" : same->second ? "yes" : "NO");
    }
  }
  return 0;
}
