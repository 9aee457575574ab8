// Interrupts on Windows, where kelvane-export writes only to standard output
// (it has no frames there): there is no file to remove, so Ctrl-C and
// Ctrl-Break end it with the same one line and status as on Linux.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/interrupt.h"
#include "tools/one_line.h"

namespace interrupt {
namespace {

std::string& Report() {
  static std::string report = "kelvane-export: interrupted";
  return report;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  std::fprintf(stderr, "%s\n", Report().c_str());
  std::fflush(stderr);
  ExitProcess(130);
}

}  // namespace

void Install() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void SetReport(const std::string& line) { Report() = OneLine(line); }

}  // namespace interrupt
