// One run of the soak: the program through WinMain on a fresh virtual screen,
// driven by random events, checked on every event and every frame.
#pragma once

#include <cstdint>

namespace kelvane_soak {

struct SoakTotals {
  uint64_t events = 0;
  uint64_t runs = 0;
  uint64_t runsToTheEnd = 0;  // runs whose playback reached the last entry
  uint64_t frames = 0;      // presented in the main window
  uint64_t violations = 0;
};

// Runs the program once with `events` random events drawn from `runSeed`,
// then ends it with Esc or the close box. Adds to *totals; each violation is
// also reported in one line on standard error (the first few of them).
// `largest`: on the largest screen, at the palette depth, opening with the
// panel dragged to the largest size the soak gives, then the main window
// drawn at that size and at growing smaller ones while the panel stays that
// large, the main window maximised and the palette changed, so that the most
// memory any run takes is taken in the first run.
void SoakRun(uint32_t runSeed, uint64_t events, bool largest, SoakTotals* totals);

// True while a run is under way (for a report if the program ends the
// process in the middle of one).
bool SoakRunInProgress();

}  // namespace kelvane_soak
