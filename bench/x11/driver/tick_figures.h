// Figures of a run's rhythm, and the medians that sum up several runs.
#pragma once

#include <cstdint>
#include <vector>

namespace xbench {

struct TickFigures {
  int intervals = 0;
  double meanMs = 0;
  double p99Ms = 0;
  double minMs = 0;
  double maxMs = 0;
  // Last tick's frame minus the first's, minus the whole number of periods
  // between them: the lateness the intervals have added up to.
  double driftMs = 0;
  // The same lateness from the least-squares line through every frame's
  // lateness: what the ticks add up to, without the jitter of the two ends.
  double trendMs = 0;
};

// From the screen times of successive tick frames (at least two).
TickFigures TickFiguresOf(const std::vector<int64_t>& frameNs, int64_t periodNs);

// The nearest-rank percentile (0 < p <= 100) of a non-empty list.
double Percentile(std::vector<double> values, double p);

// The median of a non-empty list (the mean of the middle two for an even count).
double Median(std::vector<double> values);

}  // namespace xbench
