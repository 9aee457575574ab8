// End-to-end test support: a private X server (Xvfb on a display number it
// picks itself), optionally a window manager, the program as a child process
// on it, and real X input (XTest clicks and keys, client messages) from the
// test's own connection.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace x11_test {

// Whether openbox is installed (on PATH). Without it the cases under a
// window manager are not run, and the tests that have them say so by
// ending skipped.
bool WindowManagerInstalled();
// Without a window manager, then with one where openbox is installed.
std::vector<bool> WindowManagerCases();
constexpr const char* kNoWindowManager = "openbox is not installed (scripts/setup --tests installs it)";

// A private Xvfb ("-displayfd": it names its own free display), killed when
// the object goes.
class XServer {
 public:
  // `screen` as Xvfb's -screen takes it, e.g. "1280x1024x24"; `options`
  // are further Xvfb options (e.g. {"-extension", "GLX"} for a server without
  // GLX); `launcher` is a command that runs Xvfb (e.g. {"unshare", "--ipc"}
  // for a server in an IPC namespace of its own), none when empty.
  explicit XServer(const std::string& screen = "1280x1024x24", const std::vector<std::string>& options = {},
                   const std::vector<std::string>& launcher = {});
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return display_ != nullptr; }
  const std::string& Name() const { return name_; }  // e.g. ":5"
  Display* display() const { return display_; }
  // Starts openbox on the server; true once it manages the screen.
  bool StartWindowManager();
  // Kills the server at once (SIGKILL).
  void Kill();

 private:
  kelvane_test::ChildProcess server_;
  kelvane_test::ChildProcess windowManager_;
  std::string name_;
  Display* display_ = nullptr;
};

// The program (build/kelvane) as a child process.
class Program {
 public:
  // Starts `path` with DISPLAY set to `display` (unset when empty, unless
  // the given extra environment sets it); standard error is kept for Stderr().
  Program(const std::string& path, const std::string& display, const std::vector<std::string>& environment = {});
  ~Program();  // kills it if it still runs
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Waits up to timeoutMs for the end; true when it ended (status in *exitStatus,
  // or -signal when killed by one).
  bool WaitForExit(int timeoutMs, int* exitStatus);
  std::string Stderr() const;
  pid_t pid() const { return child_.pid(); }

 private:
  kelvane_test::ChildProcess child_;
  bool collected_ = false;  // its end was reported by WaitForExit
  std::string stderrPath_;
};

// A new empty file in the temporary folder (TMPDIR or the system's), its
// name starting with `stem`.
std::string TempPath(const char* stem);

// Polls `condition` every 20 ms until it holds or timeoutMs passes.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// The path of build/kelvane beside the tests (from the test executable's place).
std::string ProgramPath();

struct Geometry {
  int x = 0, y = 0;          // root coordinates of the window's origin
  int width = 0, height = 0;
};

// The client window with this WM_NAME (searched through every level of the
// tree, so it is found under a window manager's frame too); 0 when none.
Window FindWindowNamed(Display* display, const std::string& title);
bool GetGeometry(Display* display, Window window, Geometry* out);
bool OnScreen(Display* display, Window window);
std::string Property(Display* display, Window window, const char* name, const char* type);

// Real input through XTest: a left click at root coordinates (returning
// once a window manager that acts on it has let the pointer go), a key.
void Click(Display* display, int x, int y);
void PressKey(Display* display, unsigned long keysym);
// A key event sent to a window by another client (as automation tools and
// window managers send them), not typed.
void SendKey(Display* display, Window window, unsigned long keysym);
// What a close box sends: WM_PROTOCOLS / WM_DELETE_WINDOW.
void SendDeleteWindow(Display* display, Window window);

// The window's picture as the X server holds it: RGB, top row first (colour
// cells looked up on palette screens). Empty when it cannot be read.
std::vector<uint8_t> Grab(Display* display, Window window, int* width, int* height);
// A part of it (window coordinates).
std::vector<uint8_t> GrabArea(Display* display, Window window, int x, int y, int width, int height);

}  // namespace x11_test
