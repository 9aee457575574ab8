/*
 * Starts and drives the X servers, window manager and program processes that the X11 tests need,
 * and reads back what the program shows. XServer starts a private Xvfb in its own process group
 * and opens the test's own connection to it. It installs error handlers so that a protocol error
 * is ignored and a lost connection ends the test process with status 99. Program spawns the
 * program under test with a merged environment and sends its stderr to a temporary file, which
 * Stderr rereads and the destructor removes. The free helpers find windows by title, read geometry
 * and properties, and send input either as real input through XTest or as another client's events
 * through XSendEvent. WaitUntil is the polling loop every asynchronous check relies on, and
 * GrabArea turns window contents into packed RGB.
 */
#include "tests/platform/x11/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/private_xvfb.h"

namespace x11_test {

namespace {

// The test's own connection must not die with the server it may kill.
int IgnoreIoError(Display*) {
  // Xlib's I/O error handler must not return, so it prints one line and leaves at once with status
  // 99, skipping atexit handlers and static destructors.
  std::fprintf(stderr, "x11 test: connection to the test server lost\n");
  std::_Exit(99);
}
// Returning 0 drops the error, so a request about a window that a test destroyed does not end the
// test process.
int IgnoreProtocolError(Display*, XErrorEvent*) { return 0; }

// "DISPLAY=:5" gives "DISPLAY"; a setting without '=' gives the whole string, because find returns
// npos and substr then takes everything.
std::string NameOf(const std::string& setting) { return setting.substr(0, setting.find('=')); }

}  // namespace

// mkstemp creates the file, which reserves the name; the descriptor is closed, but the file stays
// for the caller to write and unlink. An empty TMPDIR counts as unset and falls back to /tmp.
std::string TempPath(const char* stem) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir ? dir : "/tmp") + "/" + stem + "-XXXXXX";
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  const int fd = mkstemp(buffer.data());
  if (fd >= 0) close(fd);
  return buffer.data();
}

XServer::XServer(const std::string& screen, const std::vector<std::string>& options,
                 const std::vector<std::string>& launcher) {
  kelvane_test::XvfbRequest request;
  request.screen = screen;
  // -noreset goes first so the server does not reset when its last client disconnects; the
  // caller's options follow it.
  request.options = {"-noreset"};
  request.options.insert(request.options.end(), options.begin(), options.end());
  request.launcher = launcher;
  request.newProcessGroup = true;
  std::string error;
  // On failure name_ is cleared and no connection is opened, so display_ stays null.
  if (!kelvane_test::StartXvfb(request, &server_, &name_, &error)) {
    name_.clear();
    return;
  }
  // Xlib's handlers are set per process, so they also cover any other connection the test process
  // opens.
  display_ = XOpenDisplay(name_.c_str());
  if (display_ != nullptr) {
    XSetIOErrorHandler(IgnoreIoError);
    XSetErrorHandler(IgnoreProtocolError);
  }
}

// The window manager goes first, then the test's connection, then the server the other two depend
// on.
XServer::~XServer() {
  windowManager_.Kill();
  if (display_ != nullptr) XCloseDisplay(display_);
  server_.Kill();
}

// Looks for an executable openbox in each PATH entry and skips empty entries.
bool WindowManagerInstalled() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/openbox").c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<bool> WindowManagerCases() {
  // Gives the without-and-with window manager values a test runs over, or only false when openbox
  // is not found.
  if (WindowManagerInstalled()) return {false, true};
  return {false};
}

bool XServer::StartWindowManager() {
  // Fails without a test connection. Otherwise it waits up to 10 s for the root window's
  // _NET_SUPPORTING_WM_CHECK to hold one window, which marks the window manager as running.
  if (display_ == nullptr) return false;
  kelvane_test::SpawnRequest request{{"openbox", "--sm-disable"},
                                     kelvane_test::EnvironmentWith({"DISPLAY=" + name_}),
                                     "/dev/null",
                                     "/dev/null"};
  request.newProcessGroup = true;
  std::string error;
  if (!windowManager_.Start(request, &error)) return false;
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  return WaitUntil(
      [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data != nullptr) XFree(data);
        return found;
      },
      10000);
}

void XServer::Kill() {
  // The test's connection goes first, so that nothing of the test touches a dead server.
  if (display_ != nullptr) {
    XCloseDisplay(display_);
    display_ = nullptr;
  }
  windowManager_.Kill();
  server_.Kill();
}

Program::Program(const std::string& path, const std::string& display, const std::vector<std::string>& environment) {
  stderrPath_ = TempPath("kelvane-stderr");
  // The given settings, a later one of a name replacing an earlier one.
  std::vector<std::string> settings;
  // Removes any earlier setting of the same name before appending, so {"A=1", "A=2"} leaves only
  // "A=2". A display argument therefore overrides a DISPLAY in the given environment.
  auto set = [&](const std::string& setting) {
    settings.erase(std::remove_if(settings.begin(), settings.end(),
                                  [&](const std::string& s) { return NameOf(s) == NameOf(setting); }),
                   settings.end());
    settings.push_back(setting);
  };
  for (const std::string& e : environment) set(e);
  if (!display.empty()) set("DISPLAY=" + display);
  std::vector<std::string> env = kelvane_test::EnvironmentWith(settings);
  // No display given: none inherited either, unless the environment given sets one.
  if (display.empty() && std::none_of(environment.begin(), environment.end(),
                                      [](const std::string& e) { return NameOf(e) == "DISPLAY"; })) {
    // Drops every DISPLAY entry, so the "DISPLAY is not set" case holds even when the test itself
    // runs with one. A given "DISPLAY=" skips this step and yields the empty case.
    env.erase(std::remove_if(env.begin(), env.end(), [](const std::string& e) { return NameOf(e) == "DISPLAY"; }),
              env.end());
  }
  kelvane_test::SpawnRequest request{{path}, env, "/dev/null", stderrPath_};
  request.newProcessGroup = true;
  std::string error;
  // A failed start is not reported here; WaitForExit then returns false because child_ never
  // started.
  child_.Start(request, &error);
}

Program::~Program() {
  child_.Kill();
  if (!stderrPath_.empty()) unlink(stderrPath_.c_str());
}

// Returns false when the child never started, was already collected, or is still running at the
// timeout. The status is the exit code, or the negated signal, so a SIGKILL gives -9.
bool Program::WaitForExit(int timeoutMs, int* exitStatus) {
  if (!child_.started() || collected_) return false;
  if (!child_.Wait(std::chrono::milliseconds(timeoutMs))) return false;
  collected_ = true;
  *exitStatus = child_.exited() ? child_.exitStatus() : -child_.signal();
  return true;
}

// Rereads the whole file on each call, so it returns the output so far while the program still
// runs, and an empty string if the file is gone.
std::string Program::Stderr() const {
  std::ifstream in(stderrPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The condition is tried once before the deadline is checked, so a timeout of 0 still evaluates it
// once; after that it polls every 20 ms.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string ProgramPath() {
  char self[4096] = "";
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
  // Test executables live in build/tests/, the program in build/.
  path = path.substr(0, path.rfind('/'));
  path = path.substr(0, path.rfind('/'));
  return path + "/kelvane";
}

std::string Property(Display* display, Window window, const char* name, const char* type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  // Reads up to 1024 32-bit units of the property. Only 8-bit data of the requested type is
  // returned; anything else gives an empty string.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                         XInternAtom(display, type, False), &actual, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 8) {
    out.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

namespace {

// Searches depth-first and descends into each child, so a client window that a window manager
// reparented into its frame is still found. The first match wins, and 0 means none.
Window FindIn(Display* display, Window parent, const std::string& title) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name != nullptr) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (found == 0) found = FindIn(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

Window FindWindowNamed(Display* display, const std::string& title) {
  return FindIn(display, DefaultRootWindow(display), title);
}

// The origin is translated to root coordinates, so under a frame it is the client area's place on
// screen; the size excludes the border.
bool GetGeometry(Display* display, Window window, Geometry* out) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &out->x, &out->y, &child))
    return false;
  out->width = attributes.width;
  out->height = attributes.height;
  return true;
}

bool OnScreen(Display* display, Window window) {
  XWindowAttributes attributes;
  // IsViewable also requires every ancestor to be mapped, so an iconified window or one inside an
  // unmapped frame counts as off screen.
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

void Click(Display* display, int x, int y) {
  // XTest moves the real pointer, so the click goes to whatever window lies at (x, y) on the
  // screen.
  XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  // A window manager that acts on clicks holds the pointer (a grab) until it
  // has passed the press on: the click is over once the pointer is free
  // again, and the next input cannot overtake its release.
  WaitUntil(
      [&] {
        // The grab succeeds only while no other client holds the pointer, and it is released at
        // once.
        const bool free = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync,
                                       None, None, CurrentTime) == GrabSuccess;
        if (free) XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        return free;
      },
      2000);
}

void PressKey(Display* display, unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

// Unlike PressKey, these events come from XSendEvent, so the server marks them as sent by a
// client; the tests use this to check that such an Esc is accepted.
void SendKey(Display* display, Window window, unsigned long keysym) {
  XEvent event{};
  event.xkey.type = KeyPress;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.keycode = XKeysymToKeycode(display, keysym);
  event.xkey.same_screen = True;
  XSendEvent(display, window, True, KeyPressMask, &event);
  event.xkey.type = KeyRelease;
  XSendEvent(display, window, True, KeyReleaseMask, &event);
  XSync(display, False);
}

void SendDeleteWindow(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the message goes to the client that created the window, as a window
  // manager's delete request would.
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

std::vector<uint8_t> GrabArea(Display* display, Window window, int x, int y, int width, int height) {
  std::vector<uint8_t> rgb;
  // Rows are packed as 3 bytes per pixel, and a non-positive size gives an empty result.
  if (width <= 0 || height <= 0) return rgb;
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return rgb;
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  const bool cells = attributes.visual->c_class == PseudoColor || attributes.visual->c_class == GrayScale;
  std::vector<XColor> colormap;
  if (cells) {
    colormap.resize(static_cast<size_t>(attributes.visual->map_entries));
    for (size_t i = 0; i < colormap.size(); ++i) colormap[i].pixel = i;
    // A window without a colormap falls back to screen 0's default colormap.
    const Colormap map = attributes.colormap != 0 ? attributes.colormap : DefaultColormap(display, 0);
    // For palette and gray visuals every colormap entry is queried once. Each entry's 16-bit
    // channels keep their high byte, so red 0xFFFF becomes 0xFF.
    XQueryColors(display, map, colormap.data(), static_cast<int>(colormap.size()));
  }
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      uint8_t* out = &rgb[(static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)) * 3];
      if (cells) {
        // The modulo keeps the index within the queried table.
        const XColor& c = colormap[pixel % colormap.size()];
        out[0] = static_cast<uint8_t>(c.red >> 8);
        out[1] = static_cast<uint8_t>(c.green >> 8);
        out[2] = static_cast<uint8_t>(c.blue >> 8);
      } else {
        // Red, green and blue are taken as the bytes at bits 16, 8 and 0, the layout of a 24-bit
        // screen, so pixel 0x336699 gives 0x33, 0x66, 0x99.
        out[0] = static_cast<uint8_t>((pixel & image->red_mask) >> 16);
        out[1] = static_cast<uint8_t>((pixel & image->green_mask) >> 8);
        out[2] = static_cast<uint8_t>(pixel & image->blue_mask);
      }
    }
  }
  XDestroyImage(image);
  return rgb;
}

std::vector<uint8_t> Grab(Display* display, Window window, int* width, int* height) {
  Geometry g;
  // A window that cannot be queried, such as a destroyed one, gives a zero size and an empty
  // picture.
  if (!GetGeometry(display, window, &g)) {
    *width = *height = 0;
    return {};
  }
  *width = g.width;
  *height = g.height;
  return GrabArea(display, window, 0, 0, g.width, g.height);
}

}  // namespace x11_test
