// A console reporter that also keeps each benchmark's time per iteration, in seconds and
// keyed by its function name, so that a program can print its own table of ratios after
// the runs.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace fit::bench {

class TimeRecorder : public benchmark::ConsoleReporter {
 public:
  TimeRecorder() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

// Runs the registered benchmarks with the command line's options into `recorder`; false
// when the command line holds an option the library does not know.
inline bool RunRecorded(int& argc, char** argv, TimeRecorder& recorder) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  return true;
}

}  // namespace fit::bench
