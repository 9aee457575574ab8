// A private screen and a private wine for the tests of the Windows build:
// an Xvfb server on a display it picks itself, never the user's, and a fresh
// 32-bit wine prefix under a temporary folder, both gone when the host
// stops.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace windows_test {

using kelvane_test::ChildProcess;
using kelvane_test::EnvironmentWith;
using kelvane_test::LastLines;
using kelvane_test::ReadTextFile;
using kelvane_test::SpawnRequest;

// The screen: as large as the headless back-end's default screen, so the
// program opens the same window on both.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

struct WineRun {
  bool finished = false;  // false: killed at the deadline
  bool exited = false;
  int exitStatus = -1;
  std::string out, err;
  std::string Describe() const;
};

class WineHost {
 public:
  WineHost() = default;
  WineHost(const WineHost&) = delete;
  WineHost& operator=(const WineHost&) = delete;
  ~WineHost() { Stop(); }

  // Starts Xvfb (24-bit, kScreenWidth x kScreenHeight) and makes the prefix
  // with `wineboot -i`.
  bool Start(std::string* error);
  // Ends every wine process of the prefix, then the X server, and removes the folder.
  void Stop();

  const std::string& display() const { return display_; }  // e.g. ":3"
  const std::string& folder() const { return folder_; }

  // Starts `wine args...`; its output goes to files named after `name` in the
  // folder, or its standard output to `outFd` when that is set.
  bool Launch(const std::vector<std::string>& args, const std::string& name, ChildProcess* child,
              std::string* error, int outFd = -1);
  std::string OutputOf(const std::string& name) const;
  std::string ErrorsOf(const std::string& name) const;

  // Runs `wine args...` to its end (killed after `timeout`).
  WineRun Run(const std::vector<std::string>& args, std::chrono::seconds timeout);
  // The same with its standard output a pipe whose reader has already closed it.
  WineRun RunIntoClosedPipe(const std::vector<std::string>& args, std::chrono::seconds timeout);

 private:
  std::vector<std::string> WineEnvironment() const;
  WineRun RunWith(const std::vector<std::string>& args, std::chrono::seconds timeout, int outFd);
  bool RunTool(const std::vector<std::string>& argv, const std::string& name, std::chrono::seconds timeout,
               std::string* error);

  std::string folder_;
  std::string display_;
  ChildProcess xvfb_;
  bool prefixMade_ = false;
  int runs_ = 0;
};

}  // namespace windows_test
