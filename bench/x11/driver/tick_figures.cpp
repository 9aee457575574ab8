#include "bench/x11/driver/tick_figures.h"

#include <algorithm>
#include <cmath>

#include "bench/x11/monotonic_clock.h"

namespace xbench {

namespace {

// Slope, in ms per tick, of each frame's lateness against the clock grid
// started at the first frame.
double LatenessSlopeMs(const std::vector<int64_t>& frameNs, int64_t periodNs) {
  const double n = static_cast<double>(frameNs.size());
  double sumK = 0, sumL = 0, sumKK = 0, sumKL = 0;
  for (size_t k = 0; k < frameNs.size(); ++k) {
    const double lateness = NsToMs(frameNs[k] - frameNs[0] - periodNs * static_cast<int64_t>(k));
    const double kk = static_cast<double>(k);
    sumK += kk;
    sumL += lateness;
    sumKK += kk * kk;
    sumKL += kk * lateness;
  }
  const double denominator = n * sumKK - sumK * sumK;
  return denominator != 0 ? (n * sumKL - sumK * sumL) / denominator : 0;
}

}  // namespace

TickFigures TickFiguresOf(const std::vector<int64_t>& frameNs, int64_t periodNs) {
  TickFigures f;
  if (frameNs.size() < 2) return f;
  std::vector<double> intervals;
  for (size_t i = 1; i < frameNs.size(); ++i) intervals.push_back(NsToMs(frameNs[i] - frameNs[i - 1]));
  f.intervals = static_cast<int>(intervals.size());
  const int64_t span = frameNs.back() - frameNs.front();
  f.meanMs = NsToMs(span) / f.intervals;
  f.p99Ms = Percentile(intervals, 99);
  f.minMs = *std::min_element(intervals.begin(), intervals.end());
  f.maxMs = *std::max_element(intervals.begin(), intervals.end());
  f.driftMs = NsToMs(span - periodNs * f.intervals);
  f.trendMs = LatenessSlopeMs(frameNs, periodNs) * f.intervals;
  return f;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
  const size_t index = static_cast<size_t>(std::max(1.0, rank)) - 1;
  return values[std::min(index, values.size() - 1)];
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace xbench
