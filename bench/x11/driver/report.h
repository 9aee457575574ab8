// The benchmark's output: every run on one line, then the medians of both
// programs side by side, their ratios and the targets.
#pragma once

#include <string>
#include <vector>

#include "bench/x11/driver/run_measure.h"

namespace xbench {

struct ProgramRuns {
  std::string name;
  std::vector<RunFigures> runs;  // measured runs only
};

void PrintRunHeader();
void PrintRun(const std::string& name, int round, const RunFigures& f);

// The side-by-side table of medians. Returns how many targets were missed.
int PrintSummary(const ProgramRuns& program, const ProgramRuns& bare, int ticks, double periodMs);

}  // namespace xbench
