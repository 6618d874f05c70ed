// Wall-clock timing for the benchmarks that drive the real window, where a whole user
// action (a paste, a focus change, a click) is one measurement.
//   Ms([] { /* action */ })  -> its duration in milliseconds
#pragma once

#include <chrono>

namespace fit::bench {

template <class F>
double Ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace fit::bench
