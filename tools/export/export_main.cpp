// kelvane-export: the program's numbers and frames, from the command line.
#include <csignal>

#include "tools/export/export_cli.h"
#include "tools/export/interrupt.h"

int main(int argc, char** argv) {
  // First, before any thread starts: threads inherit the blocked signals.
  kelvane_export::interrupt::Install();
#ifdef SIGPIPE
  // A reader that goes away (kelvane-export tables | head) shows up as a
  // failed write, so that the output ends in order (a picture being written
  // is removed, not left half done) rather than by a signal death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  return kelvane_export::RunExportCommandLine(argc, argv);
}
