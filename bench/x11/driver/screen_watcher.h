// The benchmark's eye on the X server: a Damage object on the root window
// reports every change of the screen's pixels as it happens, and the root's
// structure events tell which top-level windows exist, where, and which one
// is the program's main window (the first it maps). A frame is one damage
// report (one drawing request's rectangles) that touches the main window
// outside the other top-level windows above it: each buffer swap presents the
// whole window in one request, while a dialog's paints land inside the dialog.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace xbench {

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(const Box& other) const;
  long Area() const { return static_cast<long>(width) * height; }
};

// One frame on screen: when its damage reached the watcher, and how many
// pixels of the main window it changed.
struct ScreenFrame {
  int64_t timeNs = 0;
  long area = 0;
};

class ScreenWatcher {
 public:
  ScreenWatcher() = default;
  ScreenWatcher(const ScreenWatcher&) = delete;
  ScreenWatcher& operator=(const ScreenWatcher&) = delete;
  ~ScreenWatcher();

  bool Open(const std::string& displayName, std::string* error);
  void SetTrace(bool on) { trace_ = on; }

  // Forgets the last program: its windows must be gone.
  void BeginRun();

  // Reads events until `count` frames have been seen, the deadline passes or
  // `giveUp` says so (checked between reads). True when the frames came.
  bool WaitForFrames(size_t count, int64_t deadlineNs, const std::function<bool()>& giveUp);

  // Reads events until no top-level window is left or the deadline passes.
  bool WaitForNoWindows(int64_t deadlineNs);

  // Reads whatever arrives until the deadline.
  void DrainUntil(int64_t deadlineNs);

  // The window manager's close, as a window manager sends it.
  bool AskMainWindowToClose();

  const std::vector<ScreenFrame>& Frames() const { return frames_; }
  bool HasMainWindow() const { return main_ != 0; }
  Box MainBox() const;

 private:
  struct TopLevel {
    Box box;
    bool mapped = false;
    bool overrideRedirect = false;
  };

  // Waits for the connection to be readable (or the deadline), then handles
  // every event queued; false once the deadline has passed.
  bool ReadOnce(int64_t deadlineNs);
  void Handle(const XEvent& event, int64_t nowNs);
  void HandleDamage(const XDamageNotifyEvent& event, int64_t nowNs);
  bool OnMainWindow(const Box& box) const;

  Display* display_ = nullptr;
  ::Window root_ = 0;
  Damage damage_ = 0;
  int damageEventBase_ = 0;
  Atom wmProtocols_ = 0;
  Atom wmDeleteWindow_ = 0;
  bool trace_ = false;
  std::map<::Window, TopLevel> topLevels_;
  ::Window main_ = 0;
  std::vector<ScreenFrame> frames_;
  ScreenFrame report_;  // the main window's share of the damage report being read
};

}  // namespace xbench
