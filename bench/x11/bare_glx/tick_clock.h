// The animation clock of the bare program: ticks every period on CLOCK_MONOTONIC
// deadlines counted from the start, so lateness never accumulates. A tick that
// fell behind by more than a period yields one tick, and the next deadline is
// the first one still ahead.
#pragma once

#include <cstdint>

#include "bench/x11/monotonic_clock.h"

namespace bare {

class TickClock {
 public:
  TickClock(int64_t startNs, int64_t periodNs) : periodNs_(periodNs), dueNs_(startNs + periodNs) {}

  int64_t DueNs() const { return dueNs_; }

  // Whether a tick is due at `nowNs`; when one is, the deadline moves on.
  bool Take(int64_t nowNs) {
    if (nowNs < dueNs_) return false;
    dueNs_ += periodNs_ * ((nowNs - dueNs_) / periodNs_ + 1);
    return true;
  }

  // Milliseconds to wait for poll(), rounded up so that it never wakes early.
  int TimeoutMs(int64_t nowNs) const {
    if (nowNs >= dueNs_) return 0;
    return static_cast<int>((dueNs_ - nowNs + xbench::kNsPerMs - 1) / xbench::kNsPerMs);
  }

 private:
  int64_t periodNs_;
  int64_t dueNs_;
};

}  // namespace bare
