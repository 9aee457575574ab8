#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace kelvane_test {

ChildProcess::~ChildProcess() {
  if (started() && !ended_) Kill();
}

bool ChildProcess::Start(const SpawnRequest& request, std::string* error) {
  std::vector<std::string> argvStrings = request.argv;
  std::vector<std::string> envStrings = request.env;
  std::vector<char*> argv, env;
  for (std::string& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (request.outFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, request.outFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, request.outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, request.errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (request.passAsFd3 >= 0) posix_spawn_file_actions_adddup2(&actions, request.passAsFd3, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (request.newProcessGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  const int failed = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    *error = "cannot start " + request.argv[0] + ": " + std::strerror(failed);
    return false;
  }
  ended_ = false;
  return true;
}

bool ChildProcess::Poll() {
  if (ended_ || !started()) return ended_;
  const pid_t r = waitpid(pid_, &status_, WNOHANG);
  if (r == pid_ || (r < 0 && errno == ECHILD)) ended_ = true;
  return ended_;
}

bool ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Poll()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void ChildProcess::Kill() {
  if (!started() || ended_) return;
  kill(pid_, SIGKILL);
  while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
}

void ChildProcess::Terminate(std::chrono::milliseconds grace) {
  if (!started() || Poll()) return;
  kill(pid_, SIGTERM);
  if (!Wait(grace)) Kill();
}

bool ChildProcess::exited() const { return ended_ && WIFEXITED(status_); }
int ChildProcess::exitStatus() const { return exited() ? WEXITSTATUS(status_) : -1; }
int ChildProcess::signal() const { return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

std::string ChildProcess::Describe() const {
  if (!ended_) return "still running";
  if (exited()) return "exit status " + std::to_string(exitStatus());
  return "signal " + std::to_string(signal());
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& s : settings) replaced = replaced || nameOf(s) == nameOf(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LastLines(const std::string& text, int lines) {
  if (text.empty()) return text;
  size_t start = text.size();
  for (int n = 0; n <= lines && start > 0; ++n) {
    start = text.rfind('\n', start - 1);
    if (start == std::string::npos) return text;
  }
  return text.substr(start + 1);
}

}  // namespace kelvane_test
