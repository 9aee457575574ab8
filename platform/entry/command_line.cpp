/*
 * Decides from argv whether the program answers and exits or goes on to run: AnswerCommandLine
 * accepts exactly one argument, --help or --version, and prints the answer through Print. Any
 * other argument is reported on standard error. Print flushes stdout before judging success, so a
 * write error shows up in the exit status.
 */
#include "platform/entry/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kelvane_version.h"

namespace {

// The whole --help answer, kept as one literal so a single fputs writes it.
const char kHelp[] =
    "Usage: kelvane [--help | --version]\n"
    "\n"
    "Kelvane animates a body on an elliptical orbit round an attracting centre\n"
    "and shows the geometry that makes its path a conic: both foci, the\n"
    "directrix, the lines from the body to each of them, and live read-outs of\n"
    "the two focal distances, their sum, the distance to the directrix and the\n"
    "eccentricity.\n"
    "\n"
    "Two windows open: the main window plays the orbit, one position every\n"
    "100 ms, and the control panel (CONTROLES) opens over it, 150 by 50 dialog\n"
    "units into its client area, with two buttons:\n"
    "  REDRAW        start the playback again from the first position\n"
    "  PAUSA - REST  pause the playback, or resume it\n"
    "Esc in the main window, or its close box, ends the program.\n"
    "\n"
    "Options:\n"
    "  --help        print this help and exit\n"
    "  --version     print the version and exit\n"
    "\n"
    "Environment:\n"
    "  DISPLAY       the X display to open the windows on; without one kelvane\n"
    "                says so in one line and exits with status 1 (to run it with\n"
    "                no screen, give it a virtual one: xvfb-run kelvane)\n";

// Writes `text` to standard output; 0 if all of it got there, else 1 after
// saying why (a full disk, a closed pipe).
int Print(const char* text) {
  // Cleared so that a nonzero errno afterwards comes from these calls; otherwise the message says
  // 'write error'.
  errno = 0;
  const bool written = std::fputs(text, stdout) >= 0;
  // fflush runs even after a failed fputs, and either failure gives 1.
  if (std::fflush(stdout) == 0 && written) return 0;
  std::fprintf(stderr, "kelvane: cannot write to standard output: %s\n",
               errno != 0 ? std::strerror(errno) : "write error");
  return 1;
}

}  // namespace

int AnswerCommandLine(int argc, char** argv) {
  // With no arguments, -1 tells main to start the program.
  if (argc < 2) return -1;
  const bool help = std::strcmp(argv[1], "--help") == 0;
  const bool version = std::strcmp(argv[1], "--version") == 0;
  // Only a lone flag is answered: '--help x' falls through and names 'x'.
  if (argc == 2 && help) return Print(kHelp);
  if (argc == 2 && version) return Print("kelvane " KELVANE_VERSION "\n");
  // The first argument that is not understood: an unknown one, or anything
  // after --help or --version.
  const char* unexpected = help || version ? argv[2] : argv[1];
  // Status 2 covers '--verbose' and the like, kept apart from Print's 1 for a write failure.
  std::fprintf(stderr, "kelvane: unexpected argument '%s'; kelvane takes none but --help or --version\n",
               unexpected);
  return 2;
}
