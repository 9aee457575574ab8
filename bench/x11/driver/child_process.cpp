/*
 * Starts the benchmark's child processes and follows each one to its end. Spawn builds argv and
 * the merged environment before fork, so the child only redirects its standard output and execs.
 * HasEnded checks without blocking, and WaitForEnd repeats that check every 5 ms until a
 * CLOCK_MONOTONIC deadline. KillAndReap ends a process and blocks until it is reaped.
 */
#include "bench/x11/driver/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bench/x11/monotonic_clock.h"

namespace xbench {

pid_t Spawn(const std::string& path, const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, std::string>>& env, std::string* error) {
  // Everything the child needs is made before fork: it only execs.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> entries;
  for (const auto& e : env) entries.push_back(e.first + "=" + e.second);
  // An inherited entry is dropped when env sets the same name, so each given value is the only
  // one. The match also needs '=' right after the name, so DISPLAY does not drop DISPLAYX=...
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const auto& mine : env) {
      const size_t n = mine.first.size();
      if (std::strncmp(*e, mine.first.c_str(), n) == 0 && (*e)[n] == '=') replaced = true;
    }
    if (!replaced) entries.emplace_back(*e);
  }
  std::vector<char*> envp;
  // envp points into the strings of entries, so entries must not grow after this point.
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Opened with O_CLOEXEC, so the copy dup2 makes on stdout survives the exec while this
  // descriptor does not. If the open fails, the child keeps the driver's own stdout.
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    if (devNull >= 0) close(devNull);
    return -1;
  }
  if (pid == 0) {
    if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
    execve(path.c_str(), argv.data(), envp.data());
    // 127 means execve failed. _exit skips the atexit handlers and stdio buffers the child
    // inherited.
    _exit(127);
  }
  if (devNull >= 0) close(devNull);
  return pid;
}

bool HasEnded(pid_t pid, int* status) {
  int s = 0;
  const pid_t r = waitpid(pid, &s, WNOHANG);
  if (r == pid) {
    if (status != nullptr) *status = s;
    return true;
  }
  // r is 0 while the child still runs, so this returns false. It is negative when there is no such
  // child, which returns true and leaves *status untouched.
  return r < 0;  // not our child any more: nothing to wait for
}

bool WaitForEnd(pid_t pid, int64_t deadlineNs, int* status) {
  for (;;) {
    if (HasEnded(pid, status)) return true;
    if (MonotonicNs() >= deadlineNs) return false;
    const timespec pause = {0, 5 * kNsPerMs};
    nanosleep(&pause, nullptr);
  }
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  // The blocking wait reaps the process so that it does not remain a zombie.
  waitpid(pid, &status, 0);
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace xbench
