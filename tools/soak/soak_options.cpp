#include "tools/soak/soak_options.h"

#include <cstring>

#include "tools/one_line/one_line.h"

namespace kelvane_soak {

const char* const kSoakUsage = "usage: kelvane-soak --events N --seed S";

const char* const kSoakHelp =
    "usage: kelvane-soak --events N --seed S\n"
    "\n"
    "Runs the program on a virtual screen again and again, each run fresh and\n"
    "driven by random events (ticks, paints, palette messages, activation,\n"
    "sizes, moves, minimising, the panel's commands, clicks, keys), until N\n"
    "events have happened; checks the playback on every event and frame.\n"
    "\n"
    "  --events N  how many events in all (1 to 1000000000)\n"
    "  --seed S    the seed of the random events (0 to 4294967295); the same\n"
    "              seed gives the same runs\n"
    "\n"
    "The last line: soak: N events, R runs, F frames, V violations, peak RSS M MiB\n"
    "exit status: 0 with no violation, 1 with any, 2 for a bad command line.\n";

namespace {

constexpr uint64_t kMaxEvents = 1000000000;
constexpr uint64_t kMaxSeed = 0xFFFFFFFFu;

// A decimal number of at most `max`, digits only.
bool ReadNumber(const char* text, uint64_t max, uint64_t* value) {
  if (*text == '\0') return false;
  uint64_t v = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v > max) return false;
  }
  *value = v;
  return true;
}

}  // namespace

bool ParseSoakOptions(int argc, char** argv, SoakOptions* options, std::string* error) {
  // --help anywhere asks for the help, whatever else is on the line.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      options->help = true;
      return true;
    }
  }
  bool haveEvents = false, haveSeed = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool events = std::strcmp(arg, "--events") == 0;
    const bool seed = std::strcmp(arg, "--seed") == 0;
    if (!events && !seed) {
      *error = "unknown argument '" + kelvane_tools::OneLine(arg) + "'";
      return false;
    }
    // An option where its value is expected is a missing value.
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
      *error = std::string(arg) + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    if (events) {
      if (haveEvents) {
        *error = "--events given twice";
        return false;
      }
      if (!ReadNumber(value, kMaxEvents, &options->events) || options->events == 0) {
        *error = "--events takes a whole number from 1 to 1000000000, not '" + kelvane_tools::OneLine(value) + "'";
        return false;
      }
      haveEvents = true;
    } else {
      if (haveSeed) {
        *error = "--seed given twice";
        return false;
      }
      if (!ReadNumber(value, kMaxSeed, &options->seed)) {
        *error = "--seed takes a whole number from 0 to 4294967295, not '" + kelvane_tools::OneLine(value) + "'";
        return false;
      }
      haveSeed = true;
    }
  }
  if (!haveEvents || !haveSeed) {
    *error = !haveEvents ? "--events is missing" : "--seed is missing";
    return false;
  }
  return true;
}

}  // namespace kelvane_soak
