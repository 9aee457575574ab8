// What other clients, window managers and the X server do to the program's
// windows, checked against the picture the headless back-end draws: another
// window over part of the paused picture, quick resizes from outside,
// minimising and restoring through a window manager in quick succession,
// another client's private colormap on an 8-bit screen, and a server that
// offers shared memory it cannot attach.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/platform/x11/program_on_x.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

using x11_test::Geometry;
using x11_test::Program;
using namespace program_on_x;

struct Screen {
  const char* screen;
  std::vector<std::string> options;
  int depth;
  const char* name;
};

const Screen kGlx = {"1280x1024x24", {}, 24, "24-bit screen with GLX"};
const Screen kNoGlx = {"1280x1024x24", {"-extension", "GLX"}, 24, "24-bit screen without GLX"};
const Screen kPalette = {"1280x1024x8", {}, 8, "8-bit palette screen"};

// The panel moved aside, the playback paused: the paused picture, which
// must be one of the headless frames.
std::vector<uint8_t> PauseAside(Session* s, int depth) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  MovePanelAside(s->d, &s->w);
  ClickPanel(s->d, s->w, kPauseX, kPauseY);
  std::vector<uint8_t> paused = SteadyPicture(s->d, s->w.main);
  EXPECT_FALSE(paused.empty()) << "the picture never stopped changing after PAUSA - REST";
  EXPECT_GT(HeadlessFrameShowing(depth, paused), 0) << "the paused picture is none of the headless frames";
  return paused;
}

bool Shows(Display* d, Window w, const std::vector<uint8_t>& picture) {
  int width = 0, height = 0;
  return x11_test::Grab(d, w, &width, &height) == picture;
}

// Whether the main window's picture changes within a few seconds (the playback goes on).
bool PlaybackGoesOn(Display* d, Window w) {
  int width = 0, height = 0;
  const std::vector<uint8_t> before = x11_test::Grab(d, w, &width, &height);
  return x11_test::WaitUntil([&] { return x11_test::Grab(d, w, &width, &height) != before; }, 5000);
}

void ExpectCleanExit(Session* s) {
  EXPECT_EQ(ExitOnEsc(s->d, s->w, *s->program), 0) << s->program->Stderr();
  EXPECT_EQ(s->program->Stderr(), "") << "no protocol error";
}

// Another client's window over part of the paused main window, then gone:
// the part it uncovered is drawn again, and the window shows a headless
// frame whole.
TEST(X11WindowSystem, TheUncoveredPartOfThePausedWindowShowsThePictureAgain) {
  for (const Screen& screen : {kGlx, kNoGlx, kPalette}) {
    SCOPED_TRACE(screen.name);
    Session s;
    ASSERT_TRUE(Start(&s, screen.screen, screen.options)) << s.failure;
    Display* d = s.d;
    const std::vector<uint8_t> paused = PauseAside(&s, screen.depth);
    ASSERT_FALSE(paused.empty());

    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    attributes.override_redirect = True;
    const Geometry& main = s.w.mainGeometry;
    const Window cover = XCreateWindow(d, DefaultRootWindow(d), main.x + 100, main.y + 120, 300, 200, 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(d, cover);
    XSync(d, False);
    ASSERT_TRUE(x11_test::WaitUntil([&] { return !Shows(d, s.w.main, paused); }, 5000)) << "the cover did not show";
    XDestroyWindow(d, cover);
    XSync(d, False);
    // (The program answers the exposure by drawing its next frame.)
    EXPECT_GT(HeadlessFrameShowing(screen.depth, SteadyPicture(d, s.w.main)), 0)
        << "the uncovered part was not drawn again";
    ExpectCleanExit(&s);
  }
}

// Several resizes from outside in a row, none waited for: the windows end
// at the program's sizes and stay there, the GL child (if any) with them.
TEST(X11WindowSystem, QuickResizesFromOutsideSettleAtTheProgramsSizes) {
  for (const Screen& screen : {kGlx, kNoGlx}) {
    for (bool windowManager : x11_test::WindowManagerCases()) {
      SCOPED_TRACE(std::string(screen.name) + (windowManager ? ", with a window manager" : ""));
      Session s;
      ASSERT_TRUE(Start(&s, screen.screen, screen.options, windowManager)) << s.failure;
      Display* d = s.d;
      for (Window target : {s.w.main, s.w.panel}) {
        Geometry before;
        ASSERT_TRUE(x11_test::WaitUntil(
            [&] {
              return x11_test::GetGeometry(d, target, &before) && before.width > 0;
            },
            5000));
        const Geometry expected = target == s.w.main ? s.w.mainGeometry : s.w.panelGeometry;
        for (int i = 0; i < 6; ++i) {
          XResizeWindow(d, target, static_cast<unsigned>(300 + 97 * i), static_cast<unsigned>(200 + 61 * (5 - i)));
        }
        XSync(d, False);
        Geometry now;
        auto settled = [&] {
          return x11_test::GetGeometry(d, target, &now) && now.width == expected.width &&
                 now.height == expected.height;
        };
        EXPECT_TRUE(x11_test::WaitUntil(settled, 5000)) << "now " << now.width << "x" << now.height;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_TRUE(settled()) << "changed again: now " << now.width << "x" << now.height;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, target, &root, &parent, &children, &count) && count == 1) {
          Geometry child;
          ASSERT_TRUE(x11_test::GetGeometry(d, children[0], &child));
          EXPECT_EQ(child.width, expected.width) << "the GL child";
          EXPECT_EQ(child.height, expected.height) << "the GL child";
        }
        if (children != nullptr) XFree(children);
      }
      EXPECT_TRUE(PlaybackGoesOn(d, s.w.main));
      ExpectCleanExit(&s);
    }
  }
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
}

long WmState(Display* d, Window w) {
  const Atom wmState = XInternAtom(d, "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = -1;
  if (XGetWindowProperty(d, w, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count >= 1) {
    state = reinterpret_cast<long*>(data)[0];
  }
  if (data != nullptr) XFree(data);
  return state;
}

// Both windows shown, the main window where it was, for a while.
void ExpectBothShownAndStaying(Display* d, const Windows& w) {
  auto shown = [&] {
    Geometry now;
    return x11_test::OnScreen(d, w.main) && x11_test::OnScreen(d, w.panel) && x11_test::GetGeometry(d, w.main, &now) &&
           now.x == w.mainGeometry.x && now.y == w.mainGeometry.y && now.width == w.mainGeometry.width &&
           now.height == w.mainGeometry.height;
  };
  EXPECT_TRUE(x11_test::WaitUntil(shown, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(shown()) << "gone again";
  EXPECT_EQ(WmState(d, w.main), NormalState);
}

// Under a window manager: minimised and mapped again as soon as the window
// manager has taken the window off the screen (the restore comes before the
// program has carried out the minimise), the windows end shown and the
// playback goes on.
TEST(X11WindowSystem, MinimisedAndAtOnceRestoredTheWindowsEndShown) {
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
  Session s;
  ASSERT_TRUE(Start(&s, "1280x1024x24", {}, true)) << s.failure;
  Display* d = s.d;
  MovePanelAside(d, &s.w);
  XIconifyWindow(d, s.w.main, DefaultScreen(d));
  XSync(d, False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (x11_test::OnScreen(d, s.w.main) && std::chrono::steady_clock::now() < end) {
  }
  ASSERT_FALSE(x11_test::OnScreen(d, s.w.main)) << "not minimised";
  XMapWindow(d, s.w.main);
  XSync(d, False);
  ExpectBothShownAndStaying(d, s.w);
  EXPECT_TRUE(PlaybackGoesOn(d, s.w.main));
  ExpectCleanExit(&s);
}

// Under a window manager: a click activates the main window and at once the
// user minimises it: both windows end minimised and stay so; restored, both
// come back and the playback goes on.
TEST(X11WindowSystem, MinimisedRightAfterAnActivationTheWindowsStayMinimised) {
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
  Session s;
  ASSERT_TRUE(Start(&s, "1280x1024x24", {}, true)) << s.failure;
  Display* d = s.d;
  MovePanelAside(d, &s.w);
  x11_test::Click(d, s.w.mainGeometry.x + 5, s.w.mainGeometry.y + 5);
  XIconifyWindow(d, s.w.main, DefaultScreen(d));
  XSync(d, False);
  auto hidden = [&] { return !x11_test::OnScreen(d, s.w.main) && !x11_test::OnScreen(d, s.w.panel); };
  EXPECT_TRUE(x11_test::WaitUntil(hidden, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(hidden()) << "shown again";
  EXPECT_EQ(WmState(d, s.w.main), IconicState);

  XMapWindow(d, s.w.main);
  XSync(d, False);
  ExpectBothShownAndStaying(d, s.w);
  EXPECT_TRUE(PlaybackGoesOn(d, s.w.main));
  ExpectCleanExit(&s);
}

// An 8-bit screen: another client installs a private colormap of other
// colours and then lets it go; the program realises its palette again and
// shows a headless picture.
TEST(X11WindowSystem, AfterAnotherClientsColormapThePaletteIsRealisedAgain) {
  Session s;
  ASSERT_TRUE(Start(&s, kPalette.screen)) << s.failure;
  Display* d = s.d;
  const std::vector<uint8_t> paused = PauseAside(&s, 8);
  ASSERT_FALSE(paused.empty());

  Visual* visual = DefaultVisual(d, DefaultScreen(d));
  const Colormap other = XCreateColormap(d, DefaultRootWindow(d), visual, AllocAll);
  std::vector<XColor> colours(static_cast<size_t>(visual->map_entries));
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i].pixel = i;
    colours[i].red = colours[i].green = colours[i].blue = static_cast<unsigned short>((255 - i % 256) * 257);
    colours[i].flags = DoRed | DoGreen | DoBlue;
  }
  XStoreColors(d, other, colours.data(), static_cast<int>(colours.size()));
  XInstallColormap(d, other);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  XUninstallColormap(d, other);
  XFreeColormap(d, other);
  XSync(d, False);
  EXPECT_GT(HeadlessFrameShowing(8, SteadyPicture(d, s.w.main)), 0)
      << "not a headless picture after the colormap went";
  ExpectCleanExit(&s);
}

// A server that offers MIT-SHM but lives in another IPC namespace cannot
// attach the program's segments: frames still reach the window as plain
// images, with no protocol error.
TEST(X11WindowSystem, SharedMemoryThatCannotBeAttachedFallsBackToPlainImages) {
  for (const Screen& screen : {kNoGlx, kPalette}) {
    SCOPED_TRACE(screen.name);
    Session s;
    ASSERT_TRUE(Start(&s, screen.screen, screen.options, false, {"unshare", "--ipc"})) << s.failure;
    int opcode = 0, event = 0, error = 0;
    ASSERT_TRUE(XQueryExtension(s.d, "MIT-SHM", &opcode, &event, &error)) << "the server must offer MIT-SHM";
    EXPECT_TRUE(PlaybackGoesOn(s.d, s.w.main));
    const std::vector<uint8_t> paused = PauseAside(&s, screen.depth);
    ASSERT_FALSE(paused.empty());
    ExpectCleanExit(&s);
  }
}

}  // namespace
