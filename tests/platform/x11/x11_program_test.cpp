// The program on a real X server (a private Xvfb), driven with real X input,
// against the same program run on the headless back-end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/app/program_harness.h"
// Xlib's macros (None, Bool, Status) come after everything they could clash with.
#include "tests/platform/x11/program_on_x.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using x11_test::Geometry;
using x11_test::Program;
using x11_test::XServer;
using namespace program_on_x;

TEST(X11Program, WindowsAppearWithTheirTitlesPlacesSizesAndProperties) {
  Session s;
  ASSERT_TRUE(Start(&s)) << s.failure;
  Display* d = s.d;
  Windows& w = s.w;
  Program& program = *s.program;
  const Layout reference = HeadlessLayout();

  // Client areas exactly where and as large as the layer has them headless.
  EXPECT_EQ(w.mainGeometry.x, reference.mainClient.left);
  EXPECT_EQ(w.mainGeometry.y, reference.mainClient.top);
  EXPECT_EQ(w.mainGeometry.width, reference.mainClient.right - reference.mainClient.left);
  EXPECT_EQ(w.mainGeometry.height, reference.mainClient.bottom - reference.mainClient.top);
  EXPECT_EQ(w.mainGeometry.width, 811);  // an 819 x 819 window on a 1024-pixel-high screen
  EXPECT_EQ(w.panelGeometry.x, reference.panelClient.left);
  EXPECT_EQ(w.panelGeometry.y, reference.panelClient.top);
  EXPECT_EQ(w.panelGeometry.width, reference.panelClient.right - reference.panelClient.left);
  EXPECT_EQ(w.panelGeometry.height, reference.panelClient.bottom - reference.panelClient.top);

  EXPECT_EQ(x11_test::Property(d, w.main, "_NET_WM_NAME", "UTF8_STRING"), kMainTitle);
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(d, w.main, &hint));
  EXPECT_STREQ(hint.res_name, "kelvane");
  EXPECT_STREQ(hint.res_class, "Kelvane");
  XFree(hint.res_name);
  XFree(hint.res_class);
  Window owner = 0;
  ASSERT_TRUE(XGetTransientForHint(d, w.panel, &owner));
  EXPECT_EQ(owner, w.main);
  // The panel cannot be resized; the main window can (the program undoes it).
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(d, w.panel, &hints, &supplied));
  EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
  EXPECT_EQ(hints.min_width, w.panelGeometry.width);
  EXPECT_EQ(hints.max_height, w.panelGeometry.height);
  EXPECT_EQ(hints.win_gravity, StaticGravity);
  ASSERT_TRUE(XGetWMNormalHints(d, w.main, &hints, &supplied));
  EXPECT_FALSE(hints.flags & PMaxSize);
  // The icon: 32 x 32 ARGB.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(d, w.main, XInternAtom(d, "_NET_WM_ICON", False), 0, 2 + 32 * 32, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(count, 2u + 32 * 32);
  EXPECT_EQ(reinterpret_cast<long*>(data)[0], 32);
  XFree(data);

  EXPECT_EQ(ExitOnEsc(d, w, program), 0) << program.Stderr();
  EXPECT_EQ(program.Stderr(), "");  // no protocol error on the way
}

// The layer draws the panel the same way in both homes (the same painter
// into an image, which the X11 back-end puts on its window as it is).
TEST(X11Program, ThePanelIsTheHeadlessPanelPixelForPixel) {
  for (const char* screen : {"1280x1024x24", "1280x1024x8"}) {
    SCOPED_TRACE(screen);
    const int depth = std::string(screen).substr(10) == "24" ? 24 : 8;
    Session s;
    ASSERT_TRUE(Start(&s, screen)) << s.failure;
    Display* d = s.d;
    Windows& w = s.w;
    Program& program = *s.program;
    const app_test::KeptPicture expected = HeadlessPanel(depth);
    ASSERT_EQ(expected.width, w.panelGeometry.width);
    ASSERT_EQ(expected.height, w.panelGeometry.height);
    std::vector<uint8_t> shown;
    const bool same = x11_test::WaitUntil(
        [&] {
          int width = 0, height = 0;
          shown = x11_test::Grab(d, w.panel, &width, &height);
          return shown == expected.rgb;
        },
        5000);
    if (!same && shown.size() == expected.rgb.size()) {
      size_t differing = 0;
      for (size_t i = 0; i < shown.size(); i += 3) differing += shown[i] != expected.rgb[i] ||
                                                                shown[i + 1] != expected.rgb[i + 1] ||
                                                                shown[i + 2] != expected.rgb[i + 2];
      ADD_FAILURE() << differing << " of " << shown.size() / 3 << " pixels differ";
    } else {
      EXPECT_TRUE(same) << "the panel's picture could not be read back";
    }
    EXPECT_EQ(ExitOnEsc(d, w, program), 0) << program.Stderr();
  }
}

TEST(X11Program, PausedPictureIsTheHeadlessFrameAndRedrawRestarts) {
  Session s;
  ASSERT_TRUE(Start(&s)) << s.failure;
  Display* d = s.d;
  Windows& w = s.w;
  Program& program = *s.program;
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // Aside first: what the panel uncovers is drawn before the pause, by the frames that follow.
  MovePanelAside(d, &w);
  ClickPanel(d, w, kPauseX, kPauseY);
  std::vector<uint8_t> paused = SteadyPicture(d, w.main);
  ASSERT_FALSE(paused.empty()) << "the picture never stopped changing after PAUSA - REST";
  EXPECT_GT(HeadlessFrameShowing(24, paused), 1) << "the paused picture is none of the headless frames";

  // REDRAW while paused: the frame from entry 0, and still paused.
  ClickPanel(d, w, kRedrawX, kRedrawY);
  std::vector<uint8_t> restarted = SteadyPicture(d, w.main);
  EXPECT_EQ(HeadlessFrameShowing(24, restarted), 1);

  // The close box ends the program with status 0.
  x11_test::SendDeleteWindow(d, w.main);
  int status = -100;
  ASSERT_TRUE(program.WaitForExit(10000, &status)) << program.Stderr();
  EXPECT_EQ(status, 0) << program.Stderr();
}

TEST(X11Program, ClosingThePanelHidesItAndThePlaybackGoesOn) {
  Session s;
  ASSERT_TRUE(Start(&s)) << s.failure;
  Display* d = s.d;
  Windows& w = s.w;
  Program& program = *s.program;

  x11_test::SendDeleteWindow(d, w.panel);
  EXPECT_TRUE(x11_test::WaitUntil([&] { return !x11_test::OnScreen(d, w.panel); }, 5000));
  int width = 0, height = 0;
  const std::vector<uint8_t> before = x11_test::Grab(d, w.main, &width, &height);
  EXPECT_TRUE(x11_test::WaitUntil(
      [&] { return x11_test::Grab(d, w.main, &width, &height) != before; }, 5000));
  // Esc sent by another client is taken like a typed one.
  x11_test::SendKey(d, w.main, XK_Escape);
  int status = -100;
  ASSERT_TRUE(program.WaitForExit(10000, &status)) << program.Stderr();
  EXPECT_EQ(status, 0) << program.Stderr();
}

TEST(X11Program, AResizeFromOutsideIsUndone) {
  Session s;
  ASSERT_TRUE(Start(&s)) << s.failure;
  Display* d = s.d;
  Windows& w = s.w;
  Program& program = *s.program;

  for (Window target : {w.main, w.panel}) {
    Geometry before;
    ASSERT_TRUE(x11_test::GetGeometry(d, target, &before));
    XResizeWindow(d, target, 300, 200);
    XSync(d, False);
    Geometry now;
    EXPECT_TRUE(x11_test::WaitUntil(
        [&] {
          return x11_test::GetGeometry(d, target, &now) && now.width == before.width &&
                 now.height == before.height && now.x == before.x && now.y == before.y;
        },
        5000))
        << "now " << now.width << "x" << now.height << "+" << now.x << "+" << now.y;
  }
  EXPECT_EQ(ExitOnEsc(d, w, program), 0) << program.Stderr();
}

// Whether every line of the text reports a protocol error (or how often the
// one above came again), each different from the one before it.
bool OnlyProtocolErrors(const std::string& text) {
  std::istringstream lines(text);
  std::string last;
  for (std::string line; std::getline(lines, line); last = line) {
    const bool error = line.rfind("kelvane: X protocol error: ", 0) == 0;
    const bool count = line.rfind("kelvane: (the line above ", 0) == 0;
    if ((!error && !count) || line == last) return false;
  }
  return true;
}

// Another client destroys the program's X windows.
TEST(X11Program, APanelDestroyedFromOutsideIsHiddenAndThePlaybackGoesOn) {
  Session s;
  ASSERT_TRUE(Start(&s)) << s.failure;
  Display* d = s.d;
  Windows& w = s.w;
  Program& program = *s.program;

  XDestroyWindow(d, w.panel);
  XSync(d, False);
  int width = 0, height = 0;
  auto playing = [&] {
    const std::vector<uint8_t> before = x11_test::Grab(d, w.main, &width, &height);
    return x11_test::WaitUntil([&] { return x11_test::Grab(d, w.main, &width, &height) != before; }, 5000);
  };
  EXPECT_TRUE(playing()) << "the playback stopped";
  // What the program asked about the window before it heard that it was
  // gone may fail; once it has heard, nothing more is asked about it.
  const std::string early = program.Stderr();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(playing()) << "the playback stopped";
  EXPECT_EQ(program.Stderr(), early);
  EXPECT_TRUE(OnlyProtocolErrors(early)) << early;
  EXPECT_EQ(ExitOnEsc(d, w, program), 0) << program.Stderr();
}

TEST(X11Program, AMainWindowDestroyedFromOutsideEndsItAsTheCloseBoxDoes) {
  Session s;
  ASSERT_TRUE(Start(&s)) << s.failure;
  XDestroyWindow(s.d, s.w.main);
  XSync(s.d, False);
  int status = -100;
  ASSERT_TRUE(s.program->WaitForExit(10000, &status)) << "still running: " << s.program->Stderr();
  EXPECT_EQ(status, 0) << s.program->Stderr();
  EXPECT_TRUE(OnlyProtocolErrors(s.program->Stderr())) << s.program->Stderr();
}

// Screens where the program draws offscreen and the back-end puts each
// frame on the window: an 8-bit palette screen (the picture through the
// realised palette), a true-colour server without GLX, and one whose GLX
// vendor library cannot be loaded (the one asked for does not exist, and
// those glvnd falls back to are not vendor libraries).
const std::vector<std::string> kNoGlxVendor = {"__GLX_VENDOR_LIBRARY_NAME=nonexistent",
                                               "LD_LIBRARY_PATH=" KELVANE_UNLOADABLE_GLX_VENDORS};

TEST(X11ProgramDrawnOffscreen, ShowsTheHeadlessPictureAndAnswersThePanelAndEsc) {
  struct Case {
    const char* name;
    const char* screen;
    std::vector<std::string> options;
    int depth;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {"palette screen", "1280x1024x8", {}, 8, {}},
      {"no GLX", "1280x1024x24", {"-extension", "GLX"}, 24, {}},
      {"no GLX vendor", "1280x1024x24", {}, 24, kNoGlxVendor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_TRUE(Start(&s, c.screen, c.options, false, {}, c.environment)) << s.failure;
    Display* d = s.d;
    Windows& w = s.w;
    Program& program = *s.program;

    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    MovePanelAside(d, &w);
    ClickPanel(d, w, kPauseX, kPauseY);
    std::vector<uint8_t> paused = SteadyPicture(d, w.main);
    ASSERT_FALSE(paused.empty()) << "the picture never stopped changing after PAUSA - REST";
    EXPECT_GT(HeadlessFrameShowing(c.depth, paused), 0) << "the paused picture is none of the headless frames";
    EXPECT_EQ(ExitOnEsc(d, w, program), 0) << program.Stderr();
    EXPECT_EQ(program.Stderr(), "");
  }
}

// Where the program would draw offscreen and EGL's vendor library cannot be
// loaded: one line that says why, and status 1, before any window.
TEST(X11ProgramDrawnOffscreen, WithoutOffscreenGLSaysWhyInOneLine) {
  struct Case {
    const char* name;
    const char* screen;
    std::vector<std::string> options;
    std::vector<std::string> environment;
  };
  const std::string noEglVendor = "__EGL_VENDOR_LIBRARY_FILENAMES=" + testing::TempDir() + "no-such-vendor.json";
  const Case cases[] = {
      {"palette screen", "1280x1024x8", {}, {noEglVendor}},
      {"no GLX", "1280x1024x24", {"-extension", "GLX"}, {noEglVendor}},
      {"no GLX vendor", "1280x1024x24", {}, {kNoGlxVendor[0], kNoGlxVendor[1], noEglVendor}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XServer server(c.screen, c.options);
    ASSERT_TRUE(server.Running());
    Program program(x11_test::ProgramPath(), server.Name(), c.environment);
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(30000, &status)) << "still running";
    EXPECT_EQ(status, 1);
    const std::string text = program.Stderr();
    EXPECT_EQ(text.rfind("kelvane: offscreen OpenGL: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << text;
  }
}

TEST(X11ProgramUnderAWindowManager, DecoratedFixedSizeAndTheCloseBoxEndsIt) {
  if (!x11_test::WindowManagerInstalled()) GTEST_SKIP() << x11_test::kNoWindowManager;
  Session s;
  ASSERT_TRUE(Start(&s, "1280x1024x24", {}, true)) << s.failure;
  Display* d = s.d;
  Windows& w = s.w;
  Program& program = *s.program;
  const Layout reference = HeadlessLayout();

  // Reparented into the window manager's frame (decorated), with the client
  // area where the layer put it and at its size.
  auto managed = [&] {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w.main, &root, &parent, &children, &count)) return false;
    if (children != nullptr) XFree(children);
    return parent != root && x11_test::GetGeometry(d, w.main, &w.mainGeometry) &&
           w.mainGeometry.x == reference.mainClient.left && w.mainGeometry.y == reference.mainClient.top &&
           w.mainGeometry.width == reference.mainClient.right - reference.mainClient.left &&
           w.mainGeometry.height == reference.mainClient.bottom - reference.mainClient.top;
  };
  ASSERT_TRUE(x11_test::WaitUntil(managed, 5000))
      << "client area " << w.mainGeometry.width << "x" << w.mainGeometry.height << "+" << w.mainGeometry.x << "+"
      << w.mainGeometry.y;

  // A resize through the window manager is undone by the program.
  XResizeWindow(d, w.main, 500, 400);
  XSync(d, False);
  Geometry now;
  EXPECT_TRUE(x11_test::WaitUntil(
      [&] {
        return x11_test::GetGeometry(d, w.main, &now) && now.width == w.mainGeometry.width &&
               now.height == w.mainGeometry.height && now.x == w.mainGeometry.x && now.y == w.mainGeometry.y;
      },
      5000))
      << "now " << now.width << "x" << now.height << "+" << now.x << "+" << now.y;

  // (The program's size restore also activated its window: let the window
  // manager act on that before minimising, or it would restore the window.)
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  // Minimised by the window manager: the owned panel goes with it; restored,
  // both come back, the main window at its place and size.
  XIconifyWindow(d, w.main, DefaultScreen(d));
  XSync(d, False);
  EXPECT_TRUE(x11_test::WaitUntil(
      [&] { return !x11_test::OnScreen(d, w.main) && !x11_test::OnScreen(d, w.panel); }, 5000));
  XMapWindow(d, w.main);
  XSync(d, False);
  EXPECT_TRUE(x11_test::WaitUntil(
      [&] { return x11_test::OnScreen(d, w.main) && x11_test::OnScreen(d, w.panel); }, 5000));
  // (The window manager may animate the restore: wait for where it ends.)
  Geometry restored;
  EXPECT_TRUE(x11_test::WaitUntil(
      [&] {
        return x11_test::GetGeometry(d, w.main, &restored) && restored.x == w.mainGeometry.x &&
               restored.y == w.mainGeometry.y && restored.width == w.mainGeometry.width &&
               restored.height == w.mainGeometry.height;
      },
      5000))
      << "restored at " << restored.width << "x" << restored.height << "+" << restored.x << "+" << restored.y;

  // The window manager's close box: _NET_CLOSE_WINDOW asks it to close the window.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w.main;
  event.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // from a pager or the user
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(d, False);
  int status = -100;
  ASSERT_TRUE(program.WaitForExit(10000, &status)) << program.Stderr();
  EXPECT_EQ(status, 0) << program.Stderr();
}

TEST(X11ProgramWithoutADisplay, SaysSoInOneLineAndEndsWithStatus1) {
  struct Case {
    std::string display;
    std::vector<std::string> environment;
    std::string named;  // what the message names
  };
  for (const Case& c : {Case{"", {}, "DISPLAY is not set"}, Case{"", {"DISPLAY="}, "DISPLAY is empty"},
                        Case{":64999", {}, ":64999"}}) {
    Program program(x11_test::ProgramPath(), c.display, c.environment);
    int status = -100;
    ASSERT_TRUE(program.WaitForExit(10000, &status));
    EXPECT_EQ(status, 1);
    const std::string text = program.Stderr();
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
    EXPECT_NE(text.find("xvfb-run"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
  }
}

// A server that wants a cookie the program does not have: the server's
// reason goes into the program's own one line.
TEST(X11ProgramWithoutADisplay, ARefusedConnectionIsSaidInOneLine) {
  // An authority file of one cookie for every display, for the server and
  // the test's own connection.
  const std::string authority = x11_test::TempPath("kelvane-cookie");
  const char* path = authority.c_str();
  const int fd = open(path, O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  std::string entry;
  auto field = [&entry](const std::string& bytes) {
    entry += static_cast<char>(bytes.size() >> 8);
    entry += static_cast<char>(bytes.size() & 0xFF);
    entry += bytes;
  };
  entry += "\xff\xff";  // any address family
  field("");
  field("");
  field("MIT-MAGIC-COOKIE-1");
  field(std::string("0123456789abcdef"));
  ASSERT_EQ(write(fd, entry.data(), entry.size()), static_cast<ssize_t>(entry.size()));
  close(fd);
  const char* oldAuthority = std::getenv("XAUTHORITY");
  const std::string kept = oldAuthority != nullptr ? oldAuthority : "";
  setenv("XAUTHORITY", path, 1);
  {
    XServer server("640x480x24", {"-auth", path});
    if (oldAuthority != nullptr) {
      setenv("XAUTHORITY", kept.c_str(), 1);
    } else {
      unsetenv("XAUTHORITY");
    }
    ASSERT_TRUE(server.Running());
    Program program(x11_test::ProgramPath(), server.Name(), {"XAUTHORITY=/dev/null"});
    int status = -100;
    ASSERT_TRUE(program.WaitForExit(10000, &status));
    EXPECT_EQ(status, 1);
    const std::string text = program.Stderr();
    EXPECT_NE(text.find("cannot open the X display \"" + server.Name() + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("Authorization required"), std::string::npos) << text;
    EXPECT_NE(text.find("xvfb-run"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
  }
  unlink(path);
}

TEST(X11ProgramLosingItsServer, EndsWithOneLineAndStatus1) {
  XServer server;
  ASSERT_TRUE(server.Running());
  Program program(x11_test::ProgramPath(), server.Name());
  Windows w;
  ASSERT_TRUE(FindWindows(server.display(), &w)) << program.Stderr();
  server.Kill();
  // It ends by itself (the bound only stops a program that would wait forever).
  int status = -100;
  ASSERT_TRUE(program.WaitForExit(30000, &status)) << "still running with its server gone";
  EXPECT_EQ(status, 1);
  const std::string text = program.Stderr();
  EXPECT_NE(text.find("lost the connection"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "not one line: " << text;
}

}  // namespace
