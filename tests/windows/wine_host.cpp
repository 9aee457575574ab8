#include "tests/windows/wine_host.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/support/private_xvfb.h"

namespace windows_test {

namespace fs = std::filesystem;

std::string WineRun::Describe() const {
  if (!finished) return "killed at its deadline";
  return exited ? "exit status " + std::to_string(exitStatus) : "ended by a signal";
}

std::vector<std::string> WineHost::WineEnvironment() const {
  return EnvironmentWith({
      "DISPLAY=" + display_,
      "WINEPREFIX=" + folder_ + "/prefix",
      "WINEARCH=win32",
      // No prompts to install .NET or Gecko into the new prefix, and no menu
      // entries written into the user's home.
      "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
      "WINEDEBUG=fixme-all",
  });
}

bool WineHost::RunTool(const std::vector<std::string>& argv, const std::string& name,
                          std::chrono::seconds timeout, std::string* error) {
  ChildProcess tool;
  SpawnRequest request{argv, WineEnvironment(), folder_ + "/" + name + ".out", folder_ + "/" + name + ".err"};
  if (!tool.Start(request, error)) return false;
  if (!tool.Wait(timeout)) {
    tool.Kill();
    *error = argv[0] + " did not finish in " + std::to_string(timeout.count()) + " s";
    return false;
  }
  if (tool.exitStatus() != 0) {
    *error = argv[0] + " ended with " + tool.Describe() + ":\n" + LastLines(ErrorsOf(name), 10);
    return false;
  }
  return true;
}

bool WineHost::Start(std::string* error) {
  std::string pattern = (fs::temp_directory_path() / "kelvane-wine-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    *error = "cannot make a temporary folder";
    return false;
  }
  folder_ = pattern;

  kelvane_test::XvfbRequest xvfb;
  xvfb.screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  xvfb.outPath = folder_ + "/xvfb.out";
  xvfb.errPath = folder_ + "/xvfb.err";
  xvfb.timeout = std::chrono::seconds(30);
  if (!kelvane_test::StartXvfb(xvfb, &xvfb_, &display_, error)) {
    if (xvfb_.started()) *error += ":\n" + LastLines(ReadTextFile(folder_ + "/xvfb.err"), 10);
    return false;
  }

  // The server of the prefix stays up between the programs run here
  // instead of starting again for each; it needs the prefix's folder.
  std::error_code failed;
  fs::create_directory(folder_ + "/prefix", failed);
  if (failed) {
    *error = "cannot make the prefix folder: " + failed.message();
    return false;
  }
  prefixMade_ = true;
  // The caption of the classic look, 18 pixels and its line (as the headless
  // back-end draws it), so that a window has the client area there that it
  // has headless: newer Wine releases give the default theme a taller one.
  return RunTool({"wineserver", "-p"}, "wineserver", std::chrono::seconds(30), error) &&
         RunTool({"wineboot", "-i"}, "wineboot", std::chrono::seconds(180), error) &&
         RunTool({"wine", "reg", "add", "HKCU\\Control Panel\\Desktop\\WindowMetrics", "/v", "CaptionHeight", "/t",
                  "REG_SZ", "/d", "18", "/f"},
                 "caption-height", std::chrono::seconds(60), error);
}

void WineHost::Stop() {
  if (prefixMade_) {
    std::string ignored;
    RunTool({"wineserver", "-k"}, "wineserver-kill", std::chrono::seconds(30), &ignored);
    RunTool({"wineserver", "-w"}, "wineserver-wait", std::chrono::seconds(30), &ignored);
    prefixMade_ = false;
  }
  // SIGTERM lets the server remove its lock file and socket.
  if (xvfb_.started()) xvfb_.Terminate(std::chrono::seconds(10));
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    folder_.clear();
  }
}

bool WineHost::Launch(const std::vector<std::string>& args, const std::string& name, ChildProcess* child,
                         std::string* error, int outFd) {
  std::vector<std::string> argv = {"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnRequest request{argv, WineEnvironment(), folder_ + "/" + name + ".out", folder_ + "/" + name + ".err"};
  request.outFd = outFd;
  return child->Start(request, error);
}

std::string WineHost::OutputOf(const std::string& name) const { return ReadTextFile(folder_ + "/" + name + ".out"); }
std::string WineHost::ErrorsOf(const std::string& name) const { return ReadTextFile(folder_ + "/" + name + ".err"); }

WineRun WineHost::Run(const std::vector<std::string>& args, std::chrono::seconds timeout) {
  return RunWith(args, timeout, -1);
}

WineRun WineHost::RunIntoClosedPipe(const std::vector<std::string>& args, std::chrono::seconds timeout) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    WineRun failed;
    failed.err = std::string("pipe2: ") + std::strerror(errno);
    return failed;
  }
  close(fds[0]);  // no reader: every write to the pipe fails
  WineRun result = RunWith(args, timeout, fds[1]);
  close(fds[1]);
  return result;
}

WineRun WineHost::RunWith(const std::vector<std::string>& args, std::chrono::seconds timeout, int outFd) {
  const std::string name = "run-" + std::to_string(++runs_);
  WineRun result;
  ChildProcess child;
  if (!Launch(args, name, &child, &result.err, outFd)) return result;
  result.finished = child.Wait(timeout);
  if (!result.finished) child.Kill();
  result.exited = child.exited();
  result.exitStatus = child.exitStatus();
  result.out = OutputOf(name);
  result.err = ErrorsOf(name);
  return result;
}

}  // namespace windows_test
