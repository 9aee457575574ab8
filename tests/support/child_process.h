// A child process of a test (an X server, a window manager, the program, wine):
// started with an environment of the test's choosing, its output into files,
// waited for with a deadline, and never left running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace kelvane_test {

struct SpawnRequest {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH
  std::vector<std::string> env;   // NAME=value, the child's whole environment
  std::string outPath;            // standard output and error go to these files
  std::string errPath;
  int passAsFd3 = -1;             // if set, this descriptor is the child's fd 3
  int outFd = -1;                 // if set, standard output is this descriptor, not outPath
  bool newProcessGroup = false;   // the child leads a process group of its own
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // a child still running is killed and reaped

  bool Start(const SpawnRequest& request, std::string* error);
  // True once the child has ended, waiting at most `timeout` for it.
  bool Wait(std::chrono::milliseconds timeout);
  void Kill();  // SIGKILL, then reaped
  // SIGTERM, and SIGKILL if the child has not ended after `grace`.
  void Terminate(std::chrono::milliseconds grace);

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool ended() const { return ended_; }
  bool exited() const;       // ended by exit, not by a signal
  int exitStatus() const;    // -1 unless exited()
  int signal() const;        // 0 unless ended by a signal
  std::string Describe() const;  // "exit status N", "signal N" or "still running"

 private:
  bool Poll();

  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// The test's own environment with the given NAME=value entries replacing or
// adding to it.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings);

// The whole file as text ("" if it cannot be read).
std::string ReadTextFile(const std::string& path);

// The last `lines` lines of a text, for failure messages.
std::string LastLines(const std::string& text, int lines);

}  // namespace kelvane_test
