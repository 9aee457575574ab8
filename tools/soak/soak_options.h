// kelvane-soak's command line: --events N --seed S (and --help).
#pragma once

#include <cstdint>
#include <string>

namespace kelvane_soak {

struct SoakOptions {
  uint64_t events = 0;
  uint64_t seed = 0;
  bool help = false;
};

// Reads the arguments after the program name. False with a one-line reason
// in *error (control characters shown escaped) when they are not usable.
bool ParseSoakOptions(int argc, char** argv, SoakOptions* options, std::string* error);

// The usage line, and the --help text.
extern const char* const kSoakUsage;
extern const char* const kSoakHelp;

}  // namespace kelvane_soak
