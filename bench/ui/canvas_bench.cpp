// Drawing a million dots into the 659 x 271 plot: EllipseAtEach against one Ellipse per
// dot, on the same random centres, side by side in one run; then a table of the times,
// their ratio and whether the two pictures were identical.
//
//   build/<dir>/bench/ui/canvas_bench                       both cases
//   canvas_bench --benchmark_filter=one-colour              the plot's black dots only
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/time_recorder.h"
#include "canvas/canvas.h"

namespace {

using fit::TCanvas;
using fit::TPointArray;

constexpr int kWidth = 659, kHeight = 271, kRadius = 4;
constexpr std::size_t kDots = 1000000;

// Centres over the plot and a margin of 8 pixels around it, so some dots are clipped.
const TPointArray& Centres() {
  static const TPointArray centres = [] {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> xs(-8, kWidth + 7), ys(-8, kHeight + 7);
    TPointArray c(kDots);
    for (auto& p : c) p = {xs(rng), ys(rng)};
    return c;
  }();
  return centres;
}

struct Case {
  const char* Name;
  QColor Pen, Brush;
};
const Case kCases[] = {{"one-colour", Qt::black, Qt::black},  // the plot's dots
                       {"two-colour", Qt::red, Qt::blue}};    // outline and fill told apart

void Draw(QImage& image, const Case& c, bool stamp) {
  image.fill(Qt::white);
  TCanvas canvas(&image);
  canvas.Pen.Color = c.Pen;
  canvas.Brush.Color = c.Brush;
  if (stamp) {
    canvas.EllipseAtEach(Centres(), kRadius);
  } else {
    for (const fit::TPoint& p : Centres())
      canvas.Ellipse(p.X + kRadius, p.Y + kRadius, p.X - kRadius, p.Y - kRadius);
  }
}

void BM_Dots(benchmark::State& state, const Case* c, bool stamp) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  Centres();  // made before the clock starts
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Draw(image, *c, stamp);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kDots));
}

using Recorder = fit::bench::TimeRecorder;

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : kCases) {
    for (bool stamp : {false, true}) {
      const std::string name = std::string(stamp ? "stamp/" : "per-dot/") + c.Name;
      benchmark::RegisterBenchmark(name.c_str(), BM_Dots, &c, stamp)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  Recorder recorder;
  if (!fit::bench::RunRecorded(argc, argv, recorder)) return 1;

  std::printf("\n%zu dots of radius %d on %d x %d\n", kDots, kRadius, kWidth, kHeight);
  std::printf("%-11s %14s %14s %15s %s\n", "case", "per-dot [ms]", "stamp [ms]", "per-dot/stamp",
              "identical");
  for (const Case& c : kCases) {
    const auto perDot = recorder.seconds.find(std::string("per-dot/") + c.Name);
    const auto stamp = recorder.seconds.find(std::string("stamp/") + c.Name);
    if (perDot == recorder.seconds.end() || stamp == recorder.seconds.end()) continue;
    QImage a(kWidth, kHeight, QImage::Format_RGB32), b(kWidth, kHeight, QImage::Format_RGB32);
    Draw(a, c, false);
    Draw(b, c, true);
    std::printf("%-11s %14.3f %14.3f %14.1fx %s\n", c.Name, perDot->second * 1e3,
                stamp->second * 1e3, perDot->second / stamp->second, a == b ? "yes" : "NO");
  }
  return 0;
}
