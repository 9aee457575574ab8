// The connection to the X server: opening it (with one clear line when there
// is none), the error handlers, the screen, the clock and the wait.
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>  // also program_invocation_name: how the user started us
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "platform/x11/x11_backend.h"

namespace x11 {

namespace {

constexpr int kOwnMappingFromBytes = 256 * 1024;

// Xlib calls its error handlers with the display alone, no context of ours:
// they reach the back-end through this pointer.
X11Backend* theBackend = nullptr;

RepeatedLines& ErrorLines() {
  // Never destroyed: an error may still be reported while the process ends.
  static RepeatedLines* const lines = new RepeatedLines(stderr);
  return *lines;
}

// Protocol errors are the server refusing one request (a window that another
// client destroyed, a value out of range): said in one line, and the
// program goes on. The same error over and over (each frame's request on a
// window that is gone) is counted rather than said again.
int ReportProtocolError(Display* display, XErrorEvent* error) {
  if (theBackend != nullptr && theBackend->KeepTrapped(display, *error)) return 0;
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  char line[320] = "";
  std::snprintf(line, sizeof line, "kelvane: X protocol error: %s (request %d.%d, resource 0x%lx)", text,
                error->request_code, error->minor_code, error->resourceid);
  ErrorLines().Say(line);
  return 0;
}

// The connection is gone (the server ended or the network broke). Xlib
// cannot go on after this handler returns, so the process ends here.
int ReportConnectionLost(Display* /*display*/) {
  const char* name = theBackend != nullptr ? theBackend->DisplayName().c_str() : "";
  std::fprintf(stderr, "kelvane: lost the connection to the X display \"%s\"\n", name);
  std::fflush(stderr);
  _exit(1);
}

Atoms InternAtoms(Display* display) {
  // One round trip for all of them.
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "WM_STATE",
                         "WM_CHANGE_STATE",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON",
                         "_NET_WM_PID",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_HIDDEN",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_SUPPORTING_WM_CHECK",
                         "UTF8_STRING"};
  constexpr int kCount = sizeof names / sizeof names[0];
  Atom atoms[kCount] = {};
  XInternAtoms(display, const_cast<char**>(names), kCount, False, atoms);
  Atoms a;
  Atom* fields[kCount] = {&a.wmProtocols,           &a.wmDeleteWindow,      &a.wmState,
                          &a.wmChangeState,         &a.netWmName,           &a.netWmIcon,
                          &a.netWmPid,              &a.netWmState,          &a.netWmStateHidden,
                          &a.netWmWindowType,       &a.netWmWindowTypeNormal, &a.netWmWindowTypeDialog,
                          &a.netActiveWindow,       &a.netSupportingWmCheck, &a.utf8String};
  for (int i = 0; i < kCount; ++i) *fields[i] = atoms[i];
  return a;
}

// Opens the display. A server that refuses the connection gives a reason,
// which Xlib prints on standard error over two lines of its own: it is taken
// here (in *refusal, on one line) so that the caller says it in its line.
Display* OpenDisplay(const std::string& name, std::string* refusal) {
  std::fflush(stderr);
  FILE* caught = std::tmpfile();
  const int saved = caught != nullptr ? dup(STDERR_FILENO) : -1;
  if (saved < 0 || dup2(fileno(caught), STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (caught != nullptr) std::fclose(caught);
    return XOpenDisplay(name.c_str());
  }
  Display* display = XOpenDisplay(name.c_str());
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(caught);
  char buffer[256];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, caught)) > 0 && text.size() < 4096) text.append(buffer, n);
  std::fclose(caught);
  if (display != nullptr) {
    // Whatever Xlib said on a connection that worked goes out as it was.
    std::fwrite(text.data(), 1, text.size(), stderr);
    return display;
  }
  // One line: the reason's lines joined, blank ones dropped.
  std::string line;
  std::istringstream lines(text);
  for (std::string part; std::getline(lines, part);) {
    while (!part.empty() && (part.back() == '\r' || part.back() == ' ')) part.pop_back();
    if (part.empty()) continue;
    if (!line.empty()) line += "; ";
    line += part;
  }
  *refusal = line;
  return nullptr;
}

ChannelLayout LayoutOf(unsigned long mask) {
  ChannelLayout layout;
  layout.mask = mask;
  if (mask == 0) return layout;
  while (((mask >> layout.shift) & 1) == 0) ++layout.shift;
  while (layout.shift + layout.bits < static_cast<int>(8 * sizeof mask) && ((mask >> (layout.shift + layout.bits)) & 1) != 0)
    ++layout.bits;
  return layout;
}

}  // namespace

void X11Backend::TrapErrors(bool on) {
  if (on) {
    XSync(display_, False);  // earlier requests' errors are reported, not trapped
    trapFrom_ = NextRequest(display_);
    trapped_.clear();
  }
  trapping_ = on;
}

bool X11Backend::KeepTrapped(Display* display, const XErrorEvent& error) {
  if (!trapping_ || display != display_ || error.serial < trapFrom_) return false;
  trapped_.push_back(TrappedError{error.request_code, error.minor_code});
  return true;
}

int X11Backend::TrappedErrors(int requestCode, int minorCode) const {
  int count = 0;
  for (const TrappedError& e : trapped_) {
    if ((requestCode < 0 || e.request == requestCode) && (minorCode < 0 || e.minor == minorCode)) ++count;
  }
  return count;
}

void RepeatedLines::Say(const std::string& line) {
  if (line == last_) {
    ++repeats_;
    // Powers of ten: a line that never stops is counted ever more rarely.
    long next = 10;
    while (next < repeats_) next *= 10;
    if (repeats_ == next) {
      std::fprintf(out_, "kelvane: (the line above %ld more times so far)\n", repeats_);
      reported_ = repeats_;
    }
    std::fflush(out_);
    return;
  }
  Flush();
  last_ = line;
  repeats_ = reported_ = 0;
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void RepeatedLines::Flush() {
  if (repeats_ > reported_) {
    std::fprintf(out_, "kelvane: (the line above %ld more time%s)\n", repeats_, repeats_ == 1 ? "" : "s");
  }
  reported_ = repeats_;
  std::fflush(out_);
}

X11Backend::X11Backend(Display* display, std::string displayName)
    : display_(display), displayName_(std::move(displayName)) {
  theBackend = this;
  // Buffers the size of a picture (the GL driver's for each size the window
  // takes, ours) go back to the system as soon as they are freed. Left to
  // itself, the C library raises its threshold for that after the first
  // large buffer is freed, and later ones below it stay in the heap, resident,
  // after a window has been resized back.
  mallopt(M_MMAP_THRESHOLD, kOwnMappingFromBytes);
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  visual_ = DefaultVisual(display_, screen_);
  depth_ = DefaultDepth(display_, screen_);
  atoms_ = InternAtoms(display_);
  colours_.palette = visual_->c_class == PseudoColor || visual_->c_class == GrayScale;
  colours_.red = LayoutOf(visual_->red_mask);
  colours_.green = LayoutOf(visual_->green_mask);
  colours_.blue = LayoutOf(visual_->blue_mask);
  // GLX only where the server has it, and never on a palette screen: there
  // the program gets the palette formats, drawn offscreen.
  int opcode = 0, event = 0, error = 0;
  if (!colours_.palette && XQueryExtension(display_, "GLX", &opcode, &event, &error)) {
    hasGlx_ = glXQueryExtension(display_, &error, &event) == True;
  }
  hasShm_ = XShmQueryExtension(display_) == True &&
            XQueryExtension(display_, "MIT-SHM", &shmOpcode_, &event, &error) == True;
}

X11Backend::~X11Backend() {
  if (current_ != nullptr) MakeCurrent(nullptr, nullptr);
  for (auto& entry : windows_) {
    NativeWindow& w = entry.second;
    if (w.clientWindow != 0 && !w.lost) XDestroyWindow(display_, w.clientWindow);
    if (w.glColormap != 0) XFreeColormap(display_, w.glColormap);
  }
  DropSharedImage();
  FreeCells();
  // The connection outlives us: no more events about the screen.
  XSelectInput(display_, root_, NoEventMask);
  if (wmCheck_ != 0) {
    TrapErrors(true);  // the check window may be gone
    XSelectInput(display_, wmCheck_, NoEventMask);
    XSync(display_, False);
    TrapErrors(false);
  }
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  // The connection itself stays open until the process ends: closing it
  // unloads the GL driver that GLX loaded for it, whose own exit handlers
  // still run after this.
  XSync(display_, False);
  ErrorLines().Flush();
  if (theBackend == this) theBackend = nullptr;
}

int X11Backend::ScreenWidth() { return DisplayWidth(display_, screen_); }
int X11Backend::ScreenHeight() { return DisplayHeight(display_, screen_); }
int X11Backend::ScreenDepth() { return depth_; }

int64_t X11Backend::NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void X11Backend::HandlePendingEvents() {
  // XPending also sends what the program asked of the server so far.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    HandleEvent(event);
  }
  DeliverColormapChanges();
  if (handlingDepth_ == 0) deadNatives_.clear();
}

void X11Backend::Poll() {
  FitOffscreenBuffers();
  HandlePendingEvents();
}

void X11Backend::Wait(int64_t deadlineMs) {
  delivered_ = false;
  FitOffscreenBuffers();
  for (;;) {
    HandlePendingEvents();
    if (delivered_) return;
    int timeout = -1;
    if (deadlineMs >= 0) {
      const int64_t left = deadlineMs - NowMs();
      if (left <= 0) return;
      timeout = static_cast<int>(std::min<int64_t>(left, 60000));
    }
    pollfd fd = {ConnectionNumber(display_), POLLIN, 0};
    const int ready = poll(&fd, 1, timeout);
    if (ready < 0 && errno != EINTR) {
      std::fprintf(stderr, "kelvane: waiting for the X display failed\n");
      std::exit(1);
    }
    // A closed connection reads as ready: XPending then meets the end and
    // the connection-lost handler ends the program.
  }
}

}  // namespace x11

namespace layer {

std::unique_ptr<Backend> CreatePlatformBackend() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    std::fprintf(stderr,
                 "kelvane: no X display (DISPLAY is %s); run it on a desktop, or with no screen: "
                 "xvfb-run %s\n",
                 name == nullptr ? "not set" : "empty", program_invocation_name);
    return nullptr;
  }
  const std::string shown = name;
  std::string refusal;
  Display* display = x11::OpenDisplay(shown, &refusal);
  if (display == nullptr) {
    std::fprintf(stderr,
                 "kelvane: cannot open the X display \"%s\"%s%s%s; run it on a desktop, or with no screen: "
                 "xvfb-run %s\n",
                 shown.c_str(), refusal.empty() ? "" : " (", refusal.c_str(), refusal.empty() ? "" : ")",
                 program_invocation_name);
    return nullptr;
  }
  XSetErrorHandler(x11::ReportProtocolError);
  XSetIOErrorHandler(x11::ReportConnectionLost);
  auto backend = std::make_unique<x11::X11Backend>(display, shown);
  if (const std::string problem = backend->GlProblem(); !problem.empty()) {
    std::fprintf(stderr, "kelvane: %s\n", problem.c_str());
    return nullptr;
  }
  return backend;
}

}  // namespace layer
