// CLOCK_MONOTONIC in nanoseconds: the one clock of the X11 benchmarks, the
// same one the program's timers run on.
#pragma once

#include <cstdint>
#include <ctime>

namespace xbench {

constexpr int64_t kNsPerMs = 1000000;

inline int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline double NsToMs(int64_t ns) { return static_cast<double>(ns) / static_cast<double>(kNsPerMs); }

}  // namespace xbench
