/*
 * Watches the private X server to see when a program's frames reach the screen. Open connects,
 * listens for window structure events on the root window and creates a raw-rectangle Damage object
 * on it. ReadOnce takes events off the connection and stamps each one with the monotonic time.
 * Handle keeps a map of the root's child windows and chooses the main window, and HandleDamage
 * groups rectangles into frames. BeginRun must come before each run to clear that state. The Wait
 * and Drain methods read events until a condition holds or a deadline passes.
 */
#include "bench/x11/driver/screen_watcher.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "bench/x11/monotonic_clock.h"

namespace xbench {

namespace {

// Any loss of the connection ends the driver with status 1.
int ConnectionLost(Display*) {
  std::fprintf(stderr, "kelvane-x11-bench: lost the connection to the private Xvfb\n");
  std::exit(1);
}

// Requests about windows that have just gone (a race with the program's own
// end) fail harmlessly.
int IgnoreProtocolError(Display*, XErrorEvent*) { return 0; }

const char* StructureEventName(int type) {
  switch (type) {
    case CreateNotify: return "create";
    case ConfigureNotify: return "configure";
    case MapNotify: return "map";
    case UnmapNotify: return "unmap";
    case DestroyNotify: return "destroy";
    default: return "event";
  }
}

// The window a structure event is about (xany.window is the root reporting it).
::Window SubjectOf(const XEvent& event) {
  switch (event.type) {
    case CreateNotify: return event.xcreatewindow.window;
    case ConfigureNotify: return event.xconfigure.window;
    case MapNotify: return event.xmap.window;
    case UnmapNotify: return event.xunmap.window;
    case DestroyNotify: return event.xdestroywindow.window;
    default: return event.xany.window;
  }
}

}  // namespace

// Edges count as inside. A box at 0,0 of 100x100 contains 10,10 of 90x90, because 10+90 <= 100.
bool Box::Contains(const Box& other) const {
  return other.x >= x && other.y >= y && other.x + other.width <= x + width && other.y + other.height <= y + height;
}

ScreenWatcher::~ScreenWatcher() {
  if (display_ == nullptr) return;
  if (damage_ != 0) XDamageDestroy(display_, damage_);
  XCloseDisplay(display_);
}

bool ScreenWatcher::Open(const std::string& displayName, std::string* error) {
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) {
    *error = "cannot connect to the private Xvfb " + displayName;
    return false;
  }
  XSetIOErrorHandler(ConnectionLost);
  XSetErrorHandler(IgnoreProtocolError);
  int damageError = 0;
  // damageEventBase_ is the offset Handle adds to XDamageNotify to recognise damage events.
  if (!XDamageQueryExtension(display_, &damageEventBase_, &damageError)) {
    *error = "the X server has no Damage extension";
    return false;
  }
  // The version exchange must come before any other Damage request.
  int major = 1, minor = 1;
  XDamageQueryVersion(display_, &major, &minor);
  root_ = DefaultRootWindow(display_);
  wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  XSelectInput(display_, root_, SubstructureNotifyMask);
  // Raw rectangles: one event for every rectangle of every drawing request,
  // so that each swap is seen on its own, whenever it comes.
  damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
  // The event selection and the Damage object are in force on the server before Open returns, so a
  // window made afterwards is not missed.
  XSync(display_, False);
  return true;
}

void ScreenWatcher::BeginRun() {
  topLevels_.clear();
  main_ = 0;
  frames_.clear();
  // Drops any partly gathered frame, so rectangles from the previous run cannot join this run's
  // first frame.
  report_ = ScreenFrame{};
}

Box ScreenWatcher::MainBox() const {
  auto it = topLevels_.find(main_);
  return it == topLevels_.end() ? Box{} : it->second.box;
}

bool ScreenWatcher::OnMainWindow(const Box& box) const {
  auto main = topLevels_.find(main_);
  if (main == topLevels_.end() || !main->second.box.Contains(box)) return false;
  // The program's other windows (its dialog) stand above the main window;
  // what is drawn inside one of them is theirs.
  for (const auto& entry : topLevels_) {
    // Only mapped windows hide what lies under them. An unmapped dialog's area still counts as the
    // main window's.
    if (entry.first != main_ && entry.second.mapped && entry.second.box.Contains(box)) return false;
  }
  return true;
}

void ScreenWatcher::HandleDamage(const XDamageNotifyEvent& event, int64_t nowNs) {
  const Box box{event.area.x, event.area.y, event.area.width, event.area.height};
  const bool onMain = OnMainWindow(box);
  if (trace_) {
    std::printf("  %12.3f ms  damage %dx%d+%d+%d%s%s\n", NsToMs(nowNs), box.width, box.height, box.x, box.y,
                event.more ? " more" : "", onMain ? " main" : "");
  }
  if (onMain) {
    // A frame takes the time of its first rectangle that falls on the main window.
    if (report_.area == 0) report_.timeNs = nowNs;
    report_.area += box.Area();
  }
  if (!event.more) {
    // A batch with no area on the main window yields no frame, so drawing elsewhere on the screen
    // is never counted.
    if (report_.area > 0) frames_.push_back(report_);
    report_ = ScreenFrame{};
  }
}

void ScreenWatcher::Handle(const XEvent& event, int64_t nowNs) {
  if (event.type == damageEventBase_ + XDamageNotify) {
    HandleDamage(reinterpret_cast<const XDamageNotifyEvent&>(event), nowNs);
    return;
  }
  switch (event.type) {
    case CreateNotify: {
      const XCreateWindowEvent& e = event.xcreatewindow;
      // Only direct children of the root are tracked. Windows made inside them are ignored.
      if (e.parent != root_) return;
      TopLevel& t = topLevels_[e.window];
      t.box = Box{e.x, e.y, e.width, e.height};
      t.overrideRedirect = e.override_redirect;
      break;
    }
    case ConfigureNotify: {
      const XConfigureEvent& e = event.xconfigure;
      auto it = topLevels_.find(e.window);
      if (it != topLevels_.end()) it->second.box = Box{e.x, e.y, e.width, e.height};
      break;
    }
    case MapNotify: {
      auto it = topLevels_.find(event.xmap.window);
      if (it == topLevels_.end()) return;
      it->second.mapped = true;
      // main_ is set once per run: it is the first mapped window that is not override-redirect. A
      // later map never replaces it.
      if (main_ == 0 && !it->second.overrideRedirect) main_ = event.xmap.window;
      break;
    }
    case UnmapNotify: {
      auto it = topLevels_.find(event.xunmap.window);
      if (it != topLevels_.end()) it->second.mapped = false;
      break;
    }
    case DestroyNotify:
      topLevels_.erase(event.xdestroywindow.window);
      break;
    default:
      return;
  }
  if (trace_) {
    const ::Window subject = SubjectOf(event);
    std::printf("  %12.3f ms  %s 0x%lx%s\n", NsToMs(nowNs), StructureEventName(event.type),
                static_cast<unsigned long>(subject), subject == main_ ? " (main)" : "");
  }
}

bool ScreenWatcher::ReadOnce(int64_t deadlineNs) {
  // Polls only when Xlib's own queue is empty, because poll on the socket cannot see events Xlib
  // has already read.
  if (XPending(display_) == 0) {
    const int64_t left = deadlineNs - MonotonicNs();
    if (left <= 0) return false;
    pollfd p = {ConnectionNumber(display_), POLLIN, 0};
    // Wakes at least every 50 ms so that a caller's give-up test runs.
    const int64_t waitMs = std::min<int64_t>(50, (left + kNsPerMs - 1) / kNsPerMs);
    // An interrupted poll counts as an ordinary wake-up.
    if (poll(&p, 1, static_cast<int>(waitMs)) < 0 && errno != EINTR) return false;
  }
  // Each event is stamped when it is taken off the connection.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    Handle(event, MonotonicNs());
  }
  // Returns false once the deadline has passed, even after handling events, so DrainUntil and the
  // waits stop.
  return MonotonicNs() < deadlineNs;
}

bool ScreenWatcher::WaitForFrames(size_t count, int64_t deadlineNs, const std::function<bool()>& giveUp) {
  while (frames_.size() < count) {
    if (giveUp()) return false;
    // The last read before the deadline may still have brought the frames that were needed.
    if (!ReadOnce(deadlineNs)) return frames_.size() >= count;
  }
  return true;
}

bool ScreenWatcher::WaitForNoWindows(int64_t deadlineNs) {
  while (!topLevels_.empty()) {
    if (!ReadOnce(deadlineNs)) return topLevels_.empty();
  }
  return true;
}

void ScreenWatcher::DrainUntil(int64_t deadlineNs) {
  while (ReadOnce(deadlineNs)) {
  }
}

bool ScreenWatcher::AskMainWindowToClose() {
  // Returns false when no main window was seen this run, and CloseProgram then kills the program.
  if (main_ == 0) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = main_;
  event.xclient.message_type = wmProtocols_;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(wmDeleteWindow_);
  event.xclient.data.l[1] = CurrentTime;
  // No event mask: the event goes to the client that made the window.
  XSendEvent(display_, main_, False, NoEventMask, &event);
  XFlush(display_);
  return true;
}

}  // namespace xbench
