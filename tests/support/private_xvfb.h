// A private X server for a test: Xvfb started with -displayfd, so that it
// picks a free display itself (never the user's) and says its number once it
// accepts connections.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace kelvane_test {

struct XvfbRequest {
  std::string screen = "1280x1024x24";  // as -screen takes it
  std::vector<std::string> options;     // further Xvfb options (e.g. {"-extension", "GLX"})
  // A command that runs Xvfb (e.g. {"unshare", "--ipc"}), none when empty.
  std::vector<std::string> launcher;
  std::string outPath = "/dev/null";  // the server's standard output and error
  std::string errPath = "/dev/null";
  bool newProcessGroup = false;
  std::chrono::seconds timeout{20};  // for the display number
};

// Starts the server as `server` and puts its display name (e.g. ":5") in
// *display. False, with the reason in *error, when it could not be started
// or named no display in time (the server is then still `server`'s to end).
bool StartXvfb(const XvfbRequest& request, ChildProcess* server, std::string* display, std::string* error);

}  // namespace kelvane_test
