// A console reporter that keeps the fastest real time per iteration of each benchmark
// across its repetitions, in the benchmark's own unit and keyed by its function name, and
// the command line that asks for those repetitions, for programs that print ratios of the
// fastest runs after them:
//
//   if (!fit::bench::InitializeRepeated(argc, argv)) return 1;
//   fit::bench::FastestReporter reporter;
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   benchmark::Shutdown();
//   reporter.Fastest("BM_LeastSquares")  -> e.g. 12.5 (ms with ->Unit(kMillisecond))
//   reporter.Fastest("BM_NotRun")        -> NaN
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace fit::bench {

class FastestReporter : public benchmark::ConsoleReporter {
 public:
  FastestReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double t = run.GetAdjustedRealTime();
      auto [it, fresh] = fastest_.try_emplace(run.run_name.function_name, t);
      if (!fresh) it->second = std::min(it->second, t);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Fastest(const std::string& name) const {
    const auto it = fastest_.find(name);
    return it == fastest_.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
  }

 private:
  std::map<std::string, double> fastest_;
};

// Initializes the library with 5 repetitions of each benchmark in a random interleaving,
// then the command line's options; false when it holds an option the library does not know.
inline bool InitializeRepeated(int argc, char** argv) {
  // Defaults first, so that the same flags on the command line override them.
  static std::string repetitions = "--benchmark_repetitions=5";
  static std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args = {argv[0], repetitions.data(), interleave.data()};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace fit::bench
