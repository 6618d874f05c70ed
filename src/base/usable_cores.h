// How many cores this process may run on: the CPUs of its affinity mask (taskset, a
// container's cpuset), which std::thread::hardware_concurrency() ignores, since it counts
// every CPU online. Work split over more threads than that only waits its turn.
//
//   taskset -c 0,1 linefit ...  -> 2
//   no mask readable            -> hardware_concurrency(), at least 1
#pragma once

#include <sched.h>

#include <algorithm>
#include <thread>

namespace fit {

inline unsigned UsableCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return static_cast<unsigned>(count);
  }
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace fit
