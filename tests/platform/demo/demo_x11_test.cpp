// The demo program on private X servers, with and without a window manager:
// what a resizable program with two overlapping windows and a panel asks of
// the X11 back-end and Kelvane never does: sizes that change both ways and
// one way only, a restore by the program of a window the window manager
// minimised, stacking and keyboard focus after clicks.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/headless/headless.h"
#include "tests/platform/demo/demo_program.h"
// Xlib's macros come after everything they could clash with.
#include "tests/platform/x11/x11_session.h"
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using x11_test::Geometry;
using x11_test::Program;
using x11_test::XServer;

constexpr int kStartMs = 20000;  // generous: CI machines are shared

// Where a control of the panel sits, from the panel's client origin: the
// demo run headless for a moment, the control's centre read there.
POINT PanelControlCentre(int id) {
  POINT centre = {-1, -1};
  headless::Reset();
  headless::When([] { return headless::FindWindowByTitle(kDemoPanelTitle) != nullptr; }, [&] {
    HWND panel = headless::FindWindowByTitle(kDemoPanelTitle);
    RECT control = {}, client = {};
    GetWindowRect(GetDlgItem(panel, id), &control);
    client = headless::ClientRect(panel);
    centre = POINT{(control.left + control.right) / 2 - client.left, (control.top + control.bottom) / 2 - client.top};
    headless::StopAtTime(headless::NowMs());
  });
  headless::StopAtTime(1000);
  headless::RunWinMain(WinMain);
  return centre;
}

// The demo on a private X server, its three windows found.
struct Demo {
  std::unique_ptr<XServer> server;
  std::unique_ptr<Program> program;
  Display* d = nullptr;
  Window main = 0, note = 0, panel = 0;
  std::string failure;

  bool Start(bool windowManager, const std::vector<std::string>& options = {}) {
    server = std::make_unique<XServer>("1280x1024x24", options);
    if (!server->Running()) return failure = "Xvfb did not start", false;
    if (windowManager && !server->StartWindowManager()) return failure = "openbox did not start", false;
    program = std::make_unique<Program>(DEMO_PROGRAM_PATH, server->Name());
    d = server->display();
    const bool found = x11_test::WaitUntil(
        [&] {
          main = x11_test::FindWindowNamed(d, kDemoTitle);
          note = x11_test::FindWindowNamed(d, kDemoNoteTitle);
          panel = x11_test::FindWindowNamed(d, kDemoPanelTitle);
          return main != 0 && note != 0 && panel != 0 && x11_test::OnScreen(d, main) &&
                 x11_test::OnScreen(d, note) && x11_test::OnScreen(d, panel);
        },
        kStartMs);
    if (!found) return failure = "no windows: " + program->Stderr(), false;
    // Under a window manager, each window in its frame before anything is
    // read or clicked.
    if (windowManager &&
        !x11_test::WaitUntil([&] { return Framed(main) && Framed(note) && Framed(panel); }, kStartMs)) {
      return failure = "not framed by the window manager", false;
    }
    // Both the window manager (focusing each new window) and the program
    // (activating the last it showed) move the focus at the start: the test
    // begins once it has stayed on one of the demo's windows for a while.
    Window last = 0;
    int steady = 0;
    x11_test::WaitUntil(
        [&] {
          Window focus = 0;
          int revert = 0;
          XGetInputFocus(d, &focus, &revert);
          steady = focus == last && (focus == main || focus == note || focus == panel) ? steady + 1 : 0;
          last = focus;
          return steady >= 25;  // half a second
        },
        kStartMs);
    return true;
  }

  bool Framed(Window w) const {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
    if (children != nullptr) XFree(children);
    return parent != root && x11_test::OnScreen(d, w);
  }

  Geometry At(Window w) const {
    Geometry g;
    x11_test::GetGeometry(d, w, &g);
    return g;
  }

  // Moves a window from outside (as a user drags it) and waits until it is there.
  bool Move(Window w, int x, int y) const {
    XMoveWindow(d, w, x, y);
    XSync(d, False);
    return x11_test::WaitUntil(
        [&] {
          const Geometry g = At(w);
          return std::abs(g.x - x) <= 40 && std::abs(g.y - y) <= 40;  // a frame may add its border
        },
        5000);
  }

  // Esc to the main window ends the demo with status 0, with nothing said.
  void ExpectCleanEnd() {
    x11_test::SendKey(d, main, XK_Escape);
    int status = -100;
    ASSERT_TRUE(program->WaitForExit(10000, &status)) << program->Stderr();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program->Stderr(), "") << "no protocol error";
  }
};

const char* Named(bool windowManager) { return windowManager ? "with a window manager" : "without a window manager"; }

// The only child of a window (the GL child of a GLX-drawn window), 0 when none.
Window OnlyChild(Display* d, Window w) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window child = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count) && count == 1) child = children[0];
  if (children != nullptr) XFree(children);
  return child;
}

// The window's own geometry relative to its parent, as XGetGeometry gives it.
bool RawGeometry(Display* d, Window w, Geometry* g) {
  Window root = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(d, w, &root, &g->x, &g->y, &width, &height, &border, &depth)) return false;
  g->width = static_cast<int>(width);
  g->height = static_cast<int>(height);
  return true;
}

bool IsClear(const std::vector<uint8_t>& rgb, size_t pixel) {
  return rgb.size() >= pixel * 3 + 3 && rgb[pixel * 3] == kDemoClear[0] && rgb[pixel * 3 + 1] == kDemoClear[1] &&
         rgb[pixel * 3 + 2] == kDemoClear[2];
}

// The demo's picture fills the window at its size: the clear colour along
// every edge, the quad (another colour) at the centre. Says what differs in
// *why when it does not.
bool FillsTheWindow(Display* d, Window w, int width, int height, std::string* why) {
  int shownWidth = 0, shownHeight = 0;
  const std::vector<uint8_t> rgb = x11_test::Grab(d, w, &shownWidth, &shownHeight);
  if (shownWidth != width || shownHeight != height || rgb.empty()) {
    *why = "the window is " + std::to_string(shownWidth) + "x" + std::to_string(shownHeight);
    return false;
  }
  const size_t wide = static_cast<size_t>(width);
  auto edge = [&](int x, int y) {
    if (IsClear(rgb, static_cast<size_t>(y) * wide + static_cast<size_t>(x))) return true;
    *why = "not the clear colour at " + std::to_string(x) + ", " + std::to_string(y);
    return false;
  };
  for (int x = 0; x < width; ++x) {
    if (!edge(x, 0) || !edge(x, height - 1)) return false;
  }
  for (int y = 0; y < height; ++y) {
    if (!edge(0, y) || !edge(width - 1, y)) return false;
  }
  if (IsClear(rgb, static_cast<size_t>(height / 2) * wide + wide / 2)) {
    *why = "no quad at the centre";
    return false;
  }
  return true;
}

// The top-level window (a child of the root) that holds `w`.
Window TopLevelOf(Display* d, Window w) {
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
}

// Where a window stands in the root's stacking order (0 is the bottom); -1 when unknown.
int StackingPlace(Display* d, Window w) {
  const Window top = TopLevelOf(d, w);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  int place = -1;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      if (children[i] == top) place = static_cast<int>(i);
    }
  }
  if (children != nullptr) XFree(children);
  return place;
}

bool IsAbove(Display* d, Window upper, Window lower) {
  const int a = StackingPlace(d, upper), b = StackingPlace(d, lower);
  return a >= 0 && b >= 0 && a > b;
}

Window FocusWindow(Display* d) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus;
}

// A resizable window drawn through GLX, made larger and smaller from
// outside: the GL child covers exactly the new client area, and the picture
// is drawn at that size.
TEST(DemoOnX, TheGlChildFollowsTheClientAreaWhenEnlargedAndShrunk) {
  for (bool windowManager : x11_test::WindowManagerCases()) {
    SCOPED_TRACE(Named(windowManager));
    Demo demo;
    ASSERT_TRUE(demo.Start(windowManager)) << demo.failure;
    Display* d = demo.d;
    ASSERT_TRUE(demo.Move(demo.note, 700, 600)) << "the note out of the way";
    ASSERT_TRUE(demo.Move(demo.panel, 700, 100)) << "the panel out of the way";
    const Window child = OnlyChild(d, demo.main);
    ASSERT_NE(child, 0u) << "a GLX-drawn window has its GL child";
    struct Size {
      int width, height;
    };
    for (const Size& size : {Size{460, 380}, Size{210, 140}, Size{400, 170}}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
      XResizeWindow(d, demo.main, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
      XSync(d, False);
      Geometry frame, gl;
      EXPECT_TRUE(x11_test::WaitUntil(
          [&] {
            return RawGeometry(d, demo.main, &frame) && RawGeometry(d, child, &gl) && frame.width == size.width &&
                   frame.height == size.height && gl.x == 0 && gl.y == 0 && gl.width == size.width &&
                   gl.height == size.height;
          },
          5000))
          << "frame " << frame.width << "x" << frame.height << ", GL child " << gl.width << "x" << gl.height << "+"
          << gl.x << "+" << gl.y;
      std::string why;
      EXPECT_TRUE(
          x11_test::WaitUntil([&] { return FillsTheWindow(d, demo.main, size.width, size.height, &why); }, 5000))
          << "the picture does not fill the window: " << why;
    }
    demo.ExpectCleanEnd();
  }
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
}

// A window drawn offscreen (no GLX on the server) made wider only, then
// taller only, then narrower only: every time the frame shows at the new size.
TEST(DemoOnX, AnOffscreenWindowResizedInOneDirectionShowsItsFrameAtTheNewSize) {
  for (bool windowManager : x11_test::WindowManagerCases()) {
    SCOPED_TRACE(Named(windowManager));
    Demo demo;
    ASSERT_TRUE(demo.Start(windowManager, {"-extension", "GLX"})) << demo.failure;
    Display* d = demo.d;
    ASSERT_TRUE(demo.Move(demo.note, 700, 600)) << "the note out of the way";
    ASSERT_TRUE(demo.Move(demo.panel, 700, 100)) << "the panel out of the way";
    ASSERT_EQ(OnlyChild(d, demo.main), 0u) << "drawn offscreen: no GL child";
    const Geometry start = demo.At(demo.main);
    struct Size {
      int width, height;
    };
    for (const Size& size : {Size{start.width + 120, start.height}, Size{start.width + 120, start.height + 90},
                             Size{start.width - 50, start.height + 90}}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
      XResizeWindow(d, demo.main, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
      XSync(d, False);
      std::string why;
      EXPECT_TRUE(
          x11_test::WaitUntil([&] { return FillsTheWindow(d, demo.main, size.width, size.height, &why); }, 5000))
          << "the frame is not shown at the new size: " << why;
    }
    demo.ExpectCleanEnd();
  }
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
}

// The window manager minimises the main window; the program restores it
// itself with ShowWindow(SW_RESTORE): it is shown again, above the window
// that was on top of it, and has the keyboard focus.
TEST(DemoOnX, ARestoreByTheProgramShowsRaisesAndFocusesAMinimisedWindow) {
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
  const POINT restoreLater = PanelControlCentre(kDemoRestoreLater);
  ASSERT_GE(restoreLater.x, 0);
  Demo demo;
  ASSERT_TRUE(demo.Start(true)) << demo.failure;
  Display* d = demo.d;
  // The note over the main window's lower left part, clear of the panel.
  ASSERT_TRUE(demo.Move(demo.note, 20, 220));
  const Geometry panel = demo.At(demo.panel);
  x11_test::Click(d, panel.x + restoreLater.x, panel.y + restoreLater.y);
  ASSERT_TRUE(x11_test::WaitUntil(
      [&] { return x11_test::Property(d, demo.main, "_NET_WM_NAME", "UTF8_STRING") == kDemoArmedTitle; }, 5000))
      << "the click on \"Restore later\" was not taken";
  // The note on top: a click on the part of it that the main window does not reach.
  const Geometry note = demo.At(demo.note);
  x11_test::Click(d, note.x + 10, note.y + note.height - 10);
  ASSERT_TRUE(x11_test::WaitUntil(
      [&] { return IsAbove(d, demo.note, demo.main) && FocusWindow(d) == demo.note; }, 5000));
  const Geometry before = demo.At(demo.main);

  XIconifyWindow(d, demo.main, DefaultScreen(d));
  XSync(d, False);
  ASSERT_TRUE(x11_test::WaitUntil([&] { return !x11_test::OnScreen(d, demo.main); }, 5000));

  EXPECT_TRUE(x11_test::WaitUntil([&] { return x11_test::OnScreen(d, demo.main); }, 5000)) << "not shown again";
  EXPECT_TRUE(x11_test::WaitUntil([&] { return IsAbove(d, demo.main, demo.note); }, 5000)) << "not raised";
  EXPECT_TRUE(x11_test::WaitUntil([&] { return FocusWindow(d) == demo.main; }, 5000))
      << "focus on 0x" << std::hex << FocusWindow(d);
  EXPECT_EQ(x11_test::Property(d, demo.main, "_NET_WM_NAME", "UTF8_STRING"), kDemoTitle);
  const Geometry after = demo.At(demo.main);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  demo.ExpectCleanEnd();
}

// Two overlapping windows: a click on the lower one brings it to the top,
// in the X server's stacking as in the layer's Z order (the panel stays
// above its owner), and the keyboard focus goes to the window clicked.
TEST(DemoOnX, AClickRaisesAndFocusesTheWindowClicked) {
  for (bool windowManager : x11_test::WindowManagerCases()) {
    SCOPED_TRACE(Named(windowManager));
    Demo demo;
    ASSERT_TRUE(demo.Start(windowManager)) << demo.failure;
    Display* d = demo.d;
    const Geometry main = demo.At(demo.main);
    const Geometry note = demo.At(demo.note);
    // The note over the main window's lower right part: first on top. (Each
    // click is taken before the next: a window manager holds the pointer
    // while it acts on a click.)
    x11_test::Click(d, note.x + note.width - 10, note.y + note.height - 10);
    ASSERT_TRUE(x11_test::WaitUntil(
        [&] { return IsAbove(d, demo.note, demo.main) && FocusWindow(d) == demo.note; }, 5000))
        << "note above: " << IsAbove(d, demo.note, demo.main) << ", focus on 0x" << std::hex << FocusWindow(d)
        << " (main 0x" << demo.main << ", panel 0x" << demo.panel << ", note 0x" << demo.note << ")";

    x11_test::Click(d, main.x + 10, main.y + 10);  // the main window's part the note leaves free
    EXPECT_TRUE(x11_test::WaitUntil([&] { return IsAbove(d, demo.main, demo.note); }, 5000));
    EXPECT_TRUE(IsAbove(d, demo.panel, demo.main)) << "the owned panel stays above its owner";
    EXPECT_TRUE(x11_test::WaitUntil([&] { return FocusWindow(d) == demo.main; }, 5000))
        << "focus on 0x" << std::hex << FocusWindow(d);

    x11_test::Click(d, note.x + note.width - 10, note.y + note.height - 10);
    EXPECT_TRUE(x11_test::WaitUntil([&] { return IsAbove(d, demo.note, demo.main); }, 5000));
    EXPECT_TRUE(x11_test::WaitUntil([&] { return FocusWindow(d) == demo.note; }, 5000))
        << "focus on 0x" << std::hex << FocusWindow(d);
    demo.ExpectCleanEnd();
  }
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
}

// X's focus on another client's window while the layer still has the main
// window active: a click on it gives it the keys again (Esc typed ends the
// demo).
TEST(DemoOnX, AClickTakesTheKeyboardFromAnotherClient) {
  for (bool windowManager : x11_test::WindowManagerCases()) {
    SCOPED_TRACE(Named(windowManager));
    Demo demo;
    ASSERT_TRUE(demo.Start(windowManager)) << demo.failure;
    Display* d = demo.d;
    const Geometry main = demo.At(demo.main);
    x11_test::Click(d, main.x + 10, main.y + 10);
    ASSERT_TRUE(x11_test::WaitUntil([&] { return FocusWindow(d) == demo.main; }, 5000));
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
    const Window other = XCreateWindow(d, DefaultRootWindow(d), 900, 700, 200, 150, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(d, other);
    XSync(d, False);
    ASSERT_TRUE(x11_test::WaitUntil([&] { return x11_test::OnScreen(d, other); }, 5000));
    ASSERT_TRUE(x11_test::WaitUntil(
        [&] {
          XSetInputFocus(d, other, RevertToParent, CurrentTime);
          XSync(d, False);
          return FocusWindow(d) == other;
        },
        5000));
    x11_test::Click(d, main.x + 10, main.y + 10);
    EXPECT_TRUE(x11_test::WaitUntil([&] { return FocusWindow(d) == demo.main; }, 5000))
        << "focus on 0x" << std::hex << FocusWindow(d);
    x11_test::PressKey(d, XK_Escape);
    int status = -100;
    ASSERT_TRUE(demo.program->WaitForExit(10000, &status)) << "Esc did not reach the program";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(demo.program->Stderr(), "");
  }
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
}

}  // namespace
