// A program that is interrupted while it exits: it takes interrupts, tracks
// a temporary file (argv[1]) and sets a report (argv[2]), then returns from
// main; a function registered with atexit before any of that runs after the
// destructors of everything made later, and sends SIGTERM from there.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/export/interrupt.h"

namespace {

[[noreturn]] void InterruptedWhileExiting() {
  kill(getpid(), SIGTERM);
  alarm(60);  // were the signal never taken, SIGALRM ends the process instead of a hang
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::atexit([] { InterruptedWhileExiting(); });
  kelvane_export::interrupt::Install();
  if (std::FILE* f = std::fopen(argv[1], "w")) std::fclose(f);
  {
    const std::unique_lock<std::mutex> held = kelvane_export::interrupt::Hold();
    kelvane_export::interrupt::Track(argv[1]);
    kelvane_export::interrupt::SetReportHeld(argv[2]);
  }
  return 0;
}
