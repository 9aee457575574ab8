// One measured run of one program on the private Xvfb: from its spawn to its
// first frame on screen, then over a number of ticks, then its close.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/x11/driver/screen_watcher.h"
#include "bench/x11/driver/tick_figures.h"

namespace xbench {

struct ProgramUnderTest {
  std::string name;
  std::string path;
  std::vector<std::string> args;
};

struct RunSettings {
  std::string displayName;
  pid_t serverPid = -1;
  int ticks = 50;
  int64_t periodNs = 0;
  std::string llvmpipeThreads;  // LP_NUM_THREADS for the program
};

struct RunFigures {
  bool measured = false;
  std::string failure;  // why not, when not
  double startMs = 0;   // spawn to the first frame on screen
  TickFigures ticks;
  double programCpuMs = 0;  // over the ticks
  double serverCpuMs = 0;   // the X server's, over the same ticks
  long peakKiB = 0;         // the program's peak resident memory at the last tick
  Box mainBox;
  std::string end;  // how the program ended when asked to close
};

RunFigures MeasureRun(ScreenWatcher& watcher, const ProgramUnderTest& program, const RunSettings& settings);

}  // namespace xbench
