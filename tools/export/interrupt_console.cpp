// Interrupts on Windows, where kelvane-export writes only to standard output
// (it has no frames there): there is no file to remove, so Ctrl-C and
// Ctrl-Break end it with the same one line and status as on Linux.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/export/interrupt.h"
#include "tools/one_line/one_line.h"

namespace kelvane_export::interrupt {
namespace {

// The report and its lock. The console handler runs on a thread of its own,
// at any time, also while exit destroys statics: this is never destroyed.
struct Shared {
  Shared() { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::string report = "kelvane-export: interrupted";  // guarded by lock
};

Shared& State() {
  static Shared* const state = new Shared;
  return *state;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  Shared& state = State();
  EnterCriticalSection(&state.lock);  // never left: the process ends here
  std::fprintf(stderr, "%s\n", state.report.c_str());
  std::fflush(stderr);
  ExitProcess(130);
}

}  // namespace

void Install() {
  State();  // made before the handler that reads it
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void SetReport(const std::string& line) {
  std::string shown = kelvane_tools::OneLine(line);
  Shared& state = State();
  EnterCriticalSection(&state.lock);
  state.report.swap(shown);
  LeaveCriticalSection(&state.lock);
}

}  // namespace kelvane_export::interrupt
