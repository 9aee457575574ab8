// kelvane-bare-glx: the program's frame drawn by a plain Xlib + GLX program,
// as the yardstick of the X11 whole-program benchmark. It sets up and draws
// exactly as the program does (scene, orbit tables, quadrics, RenderFrame) and
// keeps the same rhythm: a clock started when the window is created, a frame
// on each exposure and on every 100 ms tick, waiting in poll() on the X
// connection. It ends on Escape or the window manager's close.
//
//   kelvane-bare-glx [--geometry WxH+X+Y]
#include <GL/glu.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bench/x11/bare_glx/glx_window.h"
#include "bench/x11/bare_glx/tick_clock.h"
#include "bench/x11/monotonic_clock.h"
#include "orbit/orbit.h"
#include "playback/playback_state.h"
#include "render/frame.h"
#include "render/scene.h"

namespace {

// The program's main window client area on a 1280x1024 screen.
const bare::Geometry kDefaultGeometry = {14, 43, 811, 792};
constexpr int64_t kTickNs = 100 * xbench::kNsPerMs;

int Usage() {
  std::fprintf(stderr, "usage: kelvane-bare-glx [--geometry WxH+X+Y]\n");
  return 2;
}

// The program's set-up once its context is current: the projection for its
// square window, the lights, the orbit tables and the two spheres.
bool SetUpScene(int side) {
  windowWidth = side;
  windowHeight = side;
  InitScene();
  InitOrbitParameters();
  SimulateOrbit();
  planetQuadric = gluNewQuadric();
  sunQuadric = gluNewQuadric();
  return planetQuadric != nullptr && sunQuadric != nullptr;
}

enum class Next { kGoOn, kQuit };

Next HandleEvent(const bare::GlxWindow& w, XEvent& event) {
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) RenderFrame();
      return Next::kGoOn;
    case KeyPress:
      return XLookupKeysym(&event.xkey, 0) == XK_Escape ? Next::kQuit : Next::kGoOn;
    case ClientMessage:
      return static_cast<Atom>(event.xclient.data.l[0]) == w.wmDeleteWindow ? Next::kQuit : Next::kGoOn;
    default:
      return Next::kGoOn;
  }
}

// Events first, then a due tick, then the wait until the next deadline or
// the next event.
int RunLoop(const bare::GlxWindow& w, bare::TickClock& clock) {
  const int fd = ConnectionNumber(w.display);
  for (;;) {
    while (XPending(w.display) > 0) {
      XEvent event;
      XNextEvent(w.display, &event);
      if (HandleEvent(w, event) == Next::kQuit) return 0;
    }
    const int64_t now = xbench::MonotonicNs();
    if (clock.Take(now)) {
      RenderFrame();
      continue;
    }
    pollfd wait = {fd, POLLIN, 0};
    if (poll(&wait, 1, clock.TimeoutMs(now)) < 0 && errno != EINTR) {
      std::fprintf(stderr, "kelvane-bare-glx: poll on the X connection failed: %s\n", std::strerror(errno));
      return 1;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bare::Geometry geometry = kDefaultGeometry;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--geometry") == 0 && i + 1 < argc) {
      if (!bare::ParseGeometry(argv[++i], &geometry)) return Usage();
    } else {
      return Usage();
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "kelvane-bare-glx: cannot open the X display\n");
    return 1;
  }
  // As in the program, the clock starts with the window, before any GL set-up.
  bare::TickClock clock(xbench::MonotonicNs(), kTickNs);
  bare::GlxWindow window;
  if (!bare::CreateGlxWindow(display, geometry, "Kelvane bare GLX", &window)) return 1;
  glXMakeCurrent(display, window.window, window.context);
  if (!SetUpScene(geometry.width)) {
    std::fprintf(stderr, "kelvane-bare-glx: gluNewQuadric failed\n");
    return 1;
  }
  XMapWindow(display, window.window);
  const int status = RunLoop(window, clock);
  gluDeleteQuadric(planetQuadric);
  gluDeleteQuadric(sunQuadric);
  DestroyGlxWindow(&window);
  XCloseDisplay(display);
  return status;
}
