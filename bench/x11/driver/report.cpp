#include "bench/x11/driver/report.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "bench/x11/driver/tick_figures.h"

namespace xbench {

namespace {

// The targets: the program against the bare program on the same server in
// the same run, and its rhythm against the 100 ms clock.
constexpr double kStartRatioMax = 1.2;
constexpr double kCpuRatioMax = 1.3;
constexpr double kMemoryRatioMax = 1.2;
constexpr double kMeanTickTolerance = 0.02;  // of the period
// No drift: the last tick's frame within a tenth of a period of where the
// first tick's frame and the clock put it. Each tick's frame jitters by its
// drawing time alone (a few ms); a clock re-armed from each tick's handling
// instead of from fixed deadlines loses at least the wake-up and drawing time
// on every tick, far more than this over the run.
constexpr double kDriftToleranceOfPeriod = 0.1;

using Figure = std::function<double(const RunFigures&)>;

double MedianOf(const ProgramRuns& p, const Figure& figure) {
  std::vector<double> values;
  for (const RunFigures& r : p.runs) values.push_back(figure(r));
  return Median(values);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void Row(const char* label, double program, double bare, const char* format) {
  std::printf("%-40s", label);
  std::printf(format, program);
  std::printf(format, bare);
  std::printf("\n");
}

// A row with the program/bare ratio and its target; counts a miss.
void RatioRow(const char* label, double program, double bare, double maxRatio, int* missed) {
  const double ratio = bare > 0 ? program / bare : INFINITY;
  const bool met = ratio <= maxRatio;
  if (!met) ++*missed;
  std::printf("%-40s%12.1f%12.1f%9.2fx   <= %.1fx  %s\n", label, program, bare, ratio, maxRatio, Verdict(met));
}

}  // namespace

void PrintRunHeader() {
  std::printf("%-9s %5s %9s %9s %9s %9s %8s %8s %8s %8s  %s\n", "program", "run", "start ms", "cpu ms",
              "X cpu ms", "peak MiB", "mean ms", "p99 ms", "min ms", "drift ms", "end");
}

void PrintRun(const std::string& name, int round, const RunFigures& f) {
  if (!f.measured) {
    std::printf("%-9s %5d   not measured: %s\n", name.c_str(), round, f.failure.c_str());
    return;
  }
  std::printf("%-9s %5d %9.1f %9.0f %9.0f %9.1f %8.2f %8.2f %8.2f %8.1f  %s\n", name.c_str(), round, f.startMs,
              f.programCpuMs, f.serverCpuMs, f.peakKiB / 1024.0, f.ticks.meanMs, f.ticks.p99Ms, f.ticks.minMs,
              f.ticks.driftMs, f.end.c_str());
}

int PrintSummary(const ProgramRuns& program, const ProgramRuns& bare, int ticks, double periodMs) {
  if (program.runs.empty() || bare.runs.empty()) {
    std::printf("\nNo summary: a program has no measured run.\n");
    return 1;
  }
  const auto median = [&](const Figure& f) { return std::make_pair(MedianOf(program, f), MedianOf(bare, f)); };
  const auto start = median([](const RunFigures& r) { return r.startMs; });
  const auto cpu = median([](const RunFigures& r) { return r.programCpuMs; });
  const auto serverCpu = median([](const RunFigures& r) { return r.serverCpuMs; });
  const auto bothCpu = median([](const RunFigures& r) { return r.programCpuMs + r.serverCpuMs; });
  const auto peak = median([](const RunFigures& r) { return r.peakKiB / 1024.0; });
  const auto mean = median([](const RunFigures& r) { return r.ticks.meanMs; });
  const auto p99 = median([](const RunFigures& r) { return r.ticks.p99Ms; });
  const auto drift = median([](const RunFigures& r) { return r.ticks.driftMs; });
  const auto trend = median([](const RunFigures& r) { return r.ticks.trendMs; });

  std::printf("\nMedians of %zu + %zu runs, CPU and rhythm over %d ticks\n\n", program.runs.size(), bare.runs.size(),
              ticks);
  std::printf("%-40s%12s%12s%10s   %-8s\n", "", program.name.c_str(), bare.name.c_str(), "ratio", "target");
  int missed = 0;
  RatioRow("start to first frame on screen (ms)", start.first, start.second, kStartRatioMax, &missed);
  Row("CPU, program (ms)", cpu.first, cpu.second, "%12.0f");
  Row("CPU, X server (ms)", serverCpu.first, serverCpu.second, "%12.0f");
  RatioRow("CPU, program + X server (ms)", bothCpu.first, bothCpu.second, kCpuRatioMax, &missed);
  RatioRow("peak resident memory (MiB)", peak.first, peak.second, kMemoryRatioMax, &missed);

  const double meanLow = periodMs * (1 - kMeanTickTolerance), meanHigh = periodMs * (1 + kMeanTickTolerance);
  const bool meanMet = mean.first >= meanLow && mean.first <= meanHigh;
  if (!meanMet) ++missed;
  std::printf("%-40s%12.2f%12.2f%9s   %.0f-%.0f ms  %s\n", "tick interval, mean (ms)", mean.first, mean.second, "",
              meanLow, meanHigh, Verdict(meanMet));
  Row("tick interval, p99 (ms)", p99.first, p99.second, "%12.2f");
  const double driftMax = periodMs * kDriftToleranceOfPeriod;
  char driftLabel[64];
  std::snprintf(driftLabel, sizeof driftLabel, "drift over %d ticks (ms)", ticks);
  const bool driftMet = std::fabs(drift.first) <= driftMax;
  if (!driftMet) ++missed;
  std::printf("%-40s%12.1f%12.1f%9s   |d| <= %.0f ms  %s\n", driftLabel, drift.first, drift.second, "",
              driftMax, Verdict(driftMet));
  Row("drift, least-squares trend (ms)", trend.first, trend.second, "%12.1f");
  std::printf("\n%d of 5 targets met\n", 5 - missed);
  return missed;
}

}  // namespace xbench
