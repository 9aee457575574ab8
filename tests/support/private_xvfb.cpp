#include "tests/support/private_xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvane_test {

namespace {

// Reads the display number Xvfb writes on its -displayfd descriptor once it
// accepts connections.
bool ReadDisplayNumber(int fd, std::chrono::seconds timeout, std::string* number) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) return false;  // the server went away
    if (c == '\n') return !number->empty();
    number->push_back(c);
  }
  return false;
}

}  // namespace

bool StartXvfb(const XvfbRequest& request, ChildProcess* server, std::string* display, std::string* error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  std::vector<std::string> argv = request.launcher;
  const std::vector<std::string> xvfb = {"Xvfb", "-displayfd", "3", "-screen", "0", request.screen, "-nolisten", "tcp"};
  argv.insert(argv.end(), xvfb.begin(), xvfb.end());
  argv.insert(argv.end(), request.options.begin(), request.options.end());
  SpawnRequest spawn{argv, EnvironmentWith({}), request.outPath, request.errPath, fds[1]};
  spawn.newProcessGroup = request.newProcessGroup;
  const bool started = server->Start(spawn, error);
  close(fds[1]);
  std::string number;
  const bool answered = started && ReadDisplayNumber(fds[0], request.timeout, &number);
  close(fds[0]);
  if (!started) return false;
  if (!answered) {
    *error = "Xvfb gave no display";
    return false;
  }
  *display = ":" + number;
  return true;
}

}  // namespace kelvane_test
