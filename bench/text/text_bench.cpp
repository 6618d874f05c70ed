// Reading and writing reals against the C library on the same values, side by side in one
// run, then a table of the ratios:
//   ParseReal on typical data tokens ("-123.456")  vs  strtold, and both with the value
//   loaded and used at once (ParseRealOrDefault returns it by value)
//   FormatText / AppendFormatText "%6.1f"          vs  snprintf "%6.1Lf"
// and the cost of keeping the caller's floating-point state around a read in extended
// arithmetic, with the guard ParseReal uses and with the <fenv.h> calls that would do the
// same; and the line reader on normal-form lines.
// Every benchmark also counts the heap allocations made inside its timed loop.
//
//   build/<dir>/bench/text/text_bench
//   text_bench --benchmark_repetitions=5      the ratios of the medians (a noisy machine)
#include <benchmark/benchmark.h>
#include <fenv.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "text/float_state.h"
#include "text/format_text.h"
#include "text/line_reader.h"
#include "text/parse_real.h"
#include "text/separators.h"

// Counts every allocation of the program; the benchmarks read it around their loops.
// (GCC cannot see that this pair matches malloc with free.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::size_t gAllocations = 0;
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr std::size_t kCount = 1024;

// The pair every call is given, made once as the window and the batch mode make theirs.
const fit::SeparatorPair kSeparators;

// Tokens as a data area holds them: a sign now and then, 1 to 4 integer digits and 1 to 3
// decimals.
const std::vector<std::string>& Tokens() {
  static const std::vector<std::string> tokens = [] {
    std::mt19937_64 rng(42);
    std::vector<std::string> t;
    for (std::size_t i = 0; i < kCount; ++i) {
      std::string s = rng() % 3 == 0 ? "-" : "";
      const int integerDigits = 1 + static_cast<int>(rng() % 4);
      const int decimals = 1 + static_cast<int>(rng() % 3);
      s += static_cast<char>('1' + rng() % 9);
      for (int d = 1; d < integerDigits; ++d) s += static_cast<char>('0' + rng() % 10);
      s += '.';
      for (int d = 0; d < decimals; ++d) s += static_cast<char>('0' + rng() % 10);
      t.push_back(s);
    }
    return t;
  }();
  return tokens;
}

const std::vector<long double>& Values() {
  static const std::vector<long double> values = [] {
    std::vector<long double> v;
    for (const std::string& t : Tokens())
      v.push_back(fit::ParseRealOrDefault(t, 0.0L, kSeparators));
    return v;
  }();
  return values;
}

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> l;
    // Magnitudes below 100, so that "%6.1f" leaves a blank in front of Y.
    for (std::size_t i = 0; i + 1 < kCount; i += 2)
      l.push_back(fit::FormatText("%6.1f,%6.1f", {Values()[i] / 100.0L, Values()[i + 1] / 100.0L},
                                  kSeparators));
    return l;
  }();
  return lines;
}

void CountAllocations(benchmark::State& state, std::size_t before) {
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(gAllocations - before) /
                                                   static_cast<double>(state.iterations()));
}

void BM_ParseReal(benchmark::State& state) {
  const auto& tokens = Tokens();
  std::size_t i = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    long double v;
    benchmark::DoNotOptimize(fit::ParseReal(tokens[i], v, kSeparators));
    benchmark::DoNotOptimize(v);
    i = (i + 1) % kCount;
  }
  CountAllocations(state, before);
}

void BM_strtold(benchmark::State& state) {
  const auto& tokens = Tokens();
  std::size_t i = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    char* end;
    long double v = std::strtold(tokens[i].c_str(), &end);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(end);
    i = (i + 1) % kCount;
  }
  CountAllocations(state, before);
}

// The value returned and added up at once, as a caller that uses it would.
void BM_ParseRealOrDefaultUsed(benchmark::State& state) {
  const auto& tokens = Tokens();
  std::size_t i = 0;
  long double sum = 0.0L;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    sum += fit::ParseRealOrDefault(tokens[i], 0.0L, kSeparators);
    i = (i + 1) % kCount;
  }
  benchmark::DoNotOptimize(sum);
  CountAllocations(state, before);
}

void BM_strtoldUsed(benchmark::State& state) {
  const auto& tokens = Tokens();
  std::size_t i = 0;
  long double sum = 0.0L;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    sum += std::strtold(tokens[i].c_str(), nullptr);
    i = (i + 1) % kCount;
  }
  benchmark::DoNotOptimize(sum);
  CountAllocations(state, before);
}

void BM_AppendFormatText(benchmark::State& state) {
  const auto& values = Values();
  std::string out;
  out.reserve(64);
  std::size_t i = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    out.clear();
    fit::AppendFormatText(out, "%6.1f", {values[i]}, kSeparators);
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) % kCount;
  }
  CountAllocations(state, before);
}

void BM_FormatText(benchmark::State& state) {
  const auto& values = Values();
  std::size_t i = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    std::string s = fit::FormatText("%6.1f", {values[i]}, kSeparators);
    benchmark::DoNotOptimize(s.data());
    i = (i + 1) % kCount;
  }
  CountAllocations(state, before);
}

void BM_snprintf(benchmark::State& state) {
  const auto& values = Values();
  char out[64];
  std::size_t i = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%6.1Lf", values[i]));
    benchmark::DoNotOptimize(out);
    i = (i + 1) % kCount;
  }
  CountAllocations(state, before);
}

// One data line "   1.0,   2.1": two reads with the separator removed from the first.
void BM_GetNextNumberPair(benchmark::State& state) {
  const auto& lines = Lines();
  std::size_t i = 0;
  const std::size_t before = gAllocations;
  for (auto _ : state) {
    long double x, y;
    const int next = fit::GetNextNumber(lines[i], 1, x, kSeparators).Position;
    if (next <= 0) {
      state.SkipWithError("a line of the normal form did not read");
      break;
    }
    benchmark::DoNotOptimize(fit::GetNextNumber(lines[i], next, y, kSeparators).Position);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    i = (i + 1) % lines.size();
  }
  CountAllocations(state, before);
}

// The state keeping alone, around one inexact division (so that a flag is set each time).
[[gnu::noinline]] void InexactDivision(long double& x) {
  x = x / 3.0L;
}

void BM_GuardFloatState(benchmark::State& state) {
  long double x = 1.0L;
  for (auto _ : state) {
    fit::FloatStateGuard guard;
    x = 1.0L;
    InexactDivision(x);
    benchmark::DoNotOptimize(x);
  }
}

void BM_FenvHoldAndUpdate(benchmark::State& state) {
  long double x = 1.0L;
  for (auto _ : state) {
    fenv_t env;
    feholdexcept(&env);  // saves, clears the flags and masks every exception
    x = 1.0L;
    InexactDivision(x);
    feclearexcept(FE_ALL_EXCEPT);
    fesetenv(&env);
    benchmark::DoNotOptimize(x);
  }
}

void BM_NoStateKeeping(benchmark::State& state) {
  long double x = 1.0L;
  for (auto _ : state) {
    x = 1.0L;
    InexactDivision(x);
    benchmark::DoNotOptimize(x);
  }
}

BENCHMARK(BM_ParseReal);
BENCHMARK(BM_strtold);
BENCHMARK(BM_ParseRealOrDefaultUsed);
BENCHMARK(BM_strtoldUsed);
BENCHMARK(BM_AppendFormatText);
BENCHMARK(BM_FormatText);
BENCHMARK(BM_snprintf);
BENCHMARK(BM_GetNextNumberPair);
BENCHMARK(BM_NoStateKeeping);
BENCHMARK(BM_GuardFloatState);
BENCHMARK(BM_FenvHoldAndUpdate);

// Keeps each run's time per iteration in nanoseconds for the table.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With --benchmark_repetitions the median of the repetitions stands for the run.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double time =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        ns[run.run_name.function_name] = time;
      else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        ns[run.run_name.function_name] = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ns;
};

}  // namespace

int main(int argc, char** argv) {
  // Both sides read the same values and write texts of the same length; the texts differ
  // only where a value lies near a half and the rule rounds it up.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    char c[64];
    std::snprintf(c, sizeof c, "%6.1Lf", Values()[i]);
    if (fit::FormatText("%6.1f", {Values()[i]}, kSeparators) != c) ++differing;
    if (Values()[i] != std::strtold(Tokens()[i].c_str(), nullptr)) ++differing;
  }
  (void)Lines();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  const auto ns = [&](const char* name) {
    const auto it = recorder.ns.find(name);
    return it == recorder.ns.end() ? -1.0 : it->second;
  };
  const auto ratio = [&](const char* label, const char* ours, const char* theirs, double target) {
    const double a = ns(ours), b = ns(theirs);
    if (a <= 0 || b <= 0) return;
    std::printf("%-34s %8.1f ns %8.1f ns %7.2fx  (target >= %.0fx: %s)\n", label, a, b, b / a,
                target, b / a >= target ? "met" : "NOT met");
  };
  std::printf("\n%-34s %11s %11s %8s\n", "", "ours", "C library", "ratio");
  ratio("read a token vs strtold", "BM_ParseReal", "BM_strtold", 3);
  ratio("read and use the value vs strtold", "BM_ParseRealOrDefaultUsed", "BM_strtoldUsed", 3);
  ratio("%6.1f append vs snprintf %6.1Lf", "BM_AppendFormatText", "BM_snprintf", 2);
  ratio("%6.1f to a string vs snprintf", "BM_FormatText", "BM_snprintf", 2);
  const double none = ns("BM_NoStateKeeping"), guard = ns("BM_GuardFloatState"),
               fenv = ns("BM_FenvHoldAndUpdate");
  if (none > 0 && guard > 0 && fenv > 0)
    std::printf(
        "floating-point state kept around an extended read: %.1f ns with the guard, %.1f ns "
        "with <fenv.h>\n(the typical tokens above take the integer path, which runs no "
        "floating-point instruction and keeps nothing)\n",
        guard - none, fenv - none);
  if (const double pair = ns("BM_GetNextNumberPair"); pair > 0)
    std::printf("one normal-form line read as X and Y: %.1f ns\n", pair);
  std::printf("texts or values differing from the C library's: %zu of %zu\n", differing,
              2 * kCount);
  return 0;
}
