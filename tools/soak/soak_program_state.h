// The program's module-level state as a fresh process has it, so that runs in
// one process each start as the program would on its own.
#pragma once

#include "platform/headless/headless.h"

namespace kelvane_soak {

// Takes the state as it is now (call before the first run).
void KeepFreshProgramState();
// Frees what a finished run left behind that the process's end would have
// taken (the quadrics), and puts back the state KeepFreshProgramState took.
void RestoreFreshProgramState();
// How every run starts: the fresh state put back, and a fresh screen.
void StartFreshProgram(const headless::Config& config);

}  // namespace kelvane_soak
