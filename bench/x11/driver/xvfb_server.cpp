#include "bench/x11/driver/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "bench/x11/driver/child_process.h"
#include "bench/x11/monotonic_clock.h"

namespace xbench {

namespace {

constexpr int64_t kStartTimeoutNs = 15000 * kNsPerMs;
constexpr int64_t kStopTimeoutNs = 5000 * kNsPerMs;

// Reads the display number Xvfb writes, one line, once it accepts clients.
bool ReadDisplayNumber(int fd, std::string* number, std::string* error) {
  const int64_t deadline = MonotonicNs() + kStartTimeoutNs;
  std::string line;
  for (;;) {
    const int64_t left = deadline - MonotonicNs();
    if (left <= 0) {
      *error = "Xvfb did not say its display number in time";
      return false;
    }
    pollfd p = {fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left / kNsPerMs) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char c = '\0';
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) {
      *error = "Xvfb ended before it was ready (is it installed? try --verbose)";
      return false;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
    *error = "Xvfb wrote an unexpected display number: \"" + line + "\"";
    return false;
  }
  *number = line;
  return true;
}

}  // namespace

XvfbServer::~XvfbServer() { Stop(); }

bool XvfbServer::Start(const std::string& executable, const std::string& screen, bool verbose,
                       std::string* error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const std::string fdText = std::to_string(fds[1]);
  std::vector<std::string> args = {executable, "-displayfd", fdText, "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_ = fork();
  if (pid_ == 0) {
    // Only the write end stays open across exec, under the number given.
    fcntl(fds[1], F_SETFD, 0);
    if (devNull >= 0) {
      dup2(devNull, STDOUT_FILENO);
      if (!verbose) dup2(devNull, STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (devNull >= 0) close(devNull);
  close(fds[1]);
  if (pid_ < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    return false;
  }
  std::string number;
  const bool ready = ReadDisplayNumber(fds[0], &number, error);
  close(fds[0]);
  if (!ready) {
    Stop();
    return false;
  }
  displayName_ = ":" + number;
  return true;
}

void XvfbServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  if (!WaitForEnd(pid_, MonotonicNs() + kStopTimeoutNs, &status)) KillAndReap(pid_);
  pid_ = -1;
}

}  // namespace xbench
