// One run of a command, timed: wall-clock time, the CPU time it used, and
// what it wrote on standard error.
#pragma once

#include <string>
#include <vector>

namespace exportbench {

struct TimedRun {
  bool ok = false;          // started and exited with status 0
  std::string failure;      // why not, when not ok
  double wallSeconds = 0;
  double cpuSeconds = 0;    // user + system, of the child
  std::string err;          // its standard error
};

// Runs `path` with `args` (not counting argv[0]); standard output is discarded.
TimedRun RunTimed(const std::string& path, const std::vector<std::string>& args);

}  // namespace exportbench
