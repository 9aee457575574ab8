// The layer itself on the X11 back-end, in this process, on private Xvfb
// servers: small window procedures of the test's own, and another client
// (the test's own connection) doing what hostile desktops do.
#include <gtest/gtest.h>
// (X11's None would clash with GoogleTest's.)
#include <GL/gl.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/core/input.h"
#include "platform/resource_table.h"
#include "platform/win32.h"
#include "platform/x11/x11_backend.h"
#include "tests/platform/core/template_bytes.h"
#include "tests/platform/window_request.h"
#include "tests/platform/x11/x11_session.h"

namespace {

using x11_test::XServer;

constexpr int kDialogId = 100;

const std::vector<uint8_t>& DialogTemplate() {
  static const std::vector<uint8_t> bytes = [] {
    layer_test::DialogSpec d;
    d.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    d.x = 150;
    d.y = 50;
    d.cx = 140;
    d.cy = 60;
    d.caption = "LAYER PANEL";
    d.pointSize = 11;
    d.typeface = "Arial";
    d.controls = {{WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 16, 1, 0x0080, "ONE"}};
    return layer_test::DialogBytes(d);
  }();
  return bytes;
}

}  // namespace

const ModuleResource kModuleResources[] = {
    {MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(kDialogId), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
     DialogTemplate().data(), DialogTemplate().size()},
};
const size_t kModuleResourceCount = 1;

namespace {

// What the test's windows were sent.
struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
};
std::vector<Logged> gLog;
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> gHook;

LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  gLog.push_back(Logged{hwnd, msg, wParam});
  LRESULT result = 0;
  if (gHook && gHook(hwnd, msg, wParam, lParam, &result)) return result;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK TestDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

int CountOf(HWND hwnd, UINT msg) {
  int n = 0;
  for (const Logged& l : gLog) n += l.hwnd == hwnd && l.msg == msg ? 1 : 0;
  return n;
}

// A rendering context current on the window (its closest format to the
// program's request); null on failure.
HGLRC StartGL(HWND hwnd, HDC* hdc) {
  *hdc = GetDC(hwnd);
  const PIXELFORMATDESCRIPTOR request = WindowRequest();
  const int format = ChoosePixelFormat(*hdc, &request);
  if (format == 0 || !SetPixelFormat(*hdc, format, &request)) return nullptr;
  HGLRC context = wglCreateContext(*hdc);
  return context != nullptr && wglMakeCurrent(*hdc, context) ? context : nullptr;
}

void DrawFrame(HDC hdc) {
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SwapBuffers(hdc);
}

// The System V shared memory segments this process has attached (their ids).
std::set<unsigned long> SharedSegments() {
  std::set<unsigned long> ids;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/SYSV") == std::string::npos) continue;
    std::istringstream fields(line);
    std::string range, perms, offset, device;
    unsigned long inode = 0;
    fields >> range >> perms >> offset >> device >> inode;
    ids.insert(inode);
  }
  return ids;
}

// How many private cells another client can still get from the colormap.
int FreeCells(Display* d, Colormap colormap) {
  int low = 0, high = 4096;
  std::vector<unsigned long> pixels(static_cast<size_t>(high));
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    if (XAllocColorCells(d, colormap, False, nullptr, 0, pixels.data(), static_cast<unsigned>(mid))) {
      XFreeColors(d, colormap, pixels.data(), mid, 0);
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

class X11Layer : public ::testing::Test {
 protected:
  void TearDown() override {
    gHook = nullptr;
    layer::InstallBackend(nullptr);  // before the server goes
    server_.reset();
    gLog.clear();
  }

  // A private server and the layer on it; false when either fails.
  bool Start(const std::string& screen = "640x480x24", const std::vector<std::string>& options = {}) {
    server_ = std::make_unique<XServer>(screen, options);
    if (!server_->Running()) return false;
    setenv("DISPLAY", server_->Name().c_str(), 1);
    std::unique_ptr<layer::Backend> backend = layer::CreatePlatformBackend();
    if (backend == nullptr) return false;
    layer::InstallBackend(std::move(backend));
    d_ = server_->display();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = TestProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Test";
    RegisterClassA(&wc);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "White";
    RegisterClassA(&wc);
    // The loop below never blocks for long: a tick every 20 ms.
    SetTimer(nullptr, 0, 20, nullptr);
    return true;
  }

  HWND Create(const char* title, DWORD style, int x, int y, int width, int height, const char* cls = "Test") {
    return CreateWindowExA(0, cls, title, style, x, y, width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
  }

  // Runs the layer's message loop until `done` holds (false when it does
  // not within the time limit: a bound for a broken run, not a measure).
  bool Pump(const std::function<bool()>& done, int limitMs = 10000) {
    return x11_test::WaitUntil(
        [&] {
          for (int i = 0; i < 20; ++i) {
            if (done()) return true;
            MSG msg;
            if (GetMessageA(&msg, nullptr, 0, 0) <= 0) return done();
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
          }
          return done();
        },
        limitMs);
  }

  // The X window of a top-level window, once it is on screen.
  Window Shown(const char* title) {
    Window found = 0;
    Pump([&] {
      found = x11_test::FindWindowNamed(d_, title);
      return found != 0 && x11_test::OnScreen(d_, found);
    });
    return found;
  }

  // The layer has read everything this client made the server send it
  // before: a marker exposure of the window reaches its procedure.
  bool Settled(HWND hwnd, Window xw) {
    const int paints = CountOf(hwnd, WM_PAINT);
    XClearArea(d_, xw, 0, 0, 1, 1, True);
    XSync(d_, False);
    return Pump([&] { return CountOf(hwnd, WM_PAINT) > paints; });
  }

  std::unique_ptr<XServer> server_;
  Display* d_ = nullptr;
};

// A program may destroy a window while the layer gives it input (here in
// WM_SIZE, during a resize from outside): the event's handler must not read
// the window's record after that (the sanitizer build sees it if it does).
TEST_F(X11Layer, AWindowDestroyedWhileHandlingItsInputIsNotReadAfter) {
  ASSERT_TRUE(Start());
  HWND hwnd = Create("SIZED", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  const Window xw = Shown("SIZED");
  ASSERT_NE(xw, 0u);
  bool destroyOnSize = true;
  gHook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (h == hwnd && msg == WM_SIZE && destroyOnSize) {
      destroyOnSize = false;
      DestroyWindow(h);
    }
    return false;
  };
  XResizeWindow(d_, xw, 350, 260);
  XSync(d_, False);
  EXPECT_TRUE(Pump([&] { return !IsWindow(hwnd); }));
  // The layer goes on: a new window works.
  Create("AFTER", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  EXPECT_NE(Shown("AFTER"), 0u);
}

TEST_F(X11Layer, AProgramWindowDestroyedFromOutsideIsClosedAsByItsCloseBox) {
  ASSERT_TRUE(Start());
  HWND hwnd = Create("CLOSED", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  const Window xw = Shown("CLOSED");
  ASSERT_NE(xw, 0u);
  XDestroyWindow(d_, xw);
  XSync(d_, False);
  EXPECT_TRUE(Pump([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(CountOf(hwnd, WM_CLOSE), 1);
}

TEST_F(X11Layer, ADialogDestroyedFromOutsideIsHiddenAndCanBeShownAgain) {
  ASSERT_TRUE(Start());
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDialogId), nullptr, TestDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  const Window xw = Shown("LAYER PANEL");
  ASSERT_NE(xw, 0u);
  XDestroyWindow(d_, xw);
  XSync(d_, False);
  EXPECT_TRUE(Pump([&] { return !IsWindowVisible(dialog); }));
  EXPECT_TRUE(IsWindow(dialog));
  ShowWindow(dialog, SW_SHOW);
  const Window again = Shown("LAYER PANEL");
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, xw);
}

// Colormap notifications on a palette screen: sent ones (anyone may send
// them), ones about a colormap another client put on the window, and a
// storm of real ones about the window's own colormap.
TEST_F(X11Layer, ColormapStormsOnAPaletteScreenMakeOnePaletteChangeABatch) {
  ASSERT_TRUE(Start("640x480x8"));
  HWND hwnd = Create("PALETTE", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  const Window xw = Shown("PALETTE");
  ASSERT_NE(xw, 0u);
  ASSERT_TRUE(Settled(hwnd, xw));
  auto paletteMessages = [&] { return CountOf(hwnd, WM_QUERYNEWPALETTE) + CountOf(hwnd, WM_PALETTECHANGED); };
  const Colormap own = DefaultColormap(d_, DefaultScreen(d_));
  // Real notifications come one to a socket write; as many as fit in the
  // connection at once are one batch (a few hundred), so the storms of real
  // ones here stay well below that.
  constexpr int kStorm = 500;
  constexpr int kRealPairs = 50;

  // Sent by another client: none of them counts.
  int before = paletteMessages();
  for (int i = 0; i < kStorm; ++i) {
    XEvent e{};
    e.xcolormap.type = ColormapNotify;
    e.xcolormap.window = xw;
    e.xcolormap.colormap = own;
    e.xcolormap.c_new = False;
    e.xcolormap.state = i % 2 == 0 ? ColormapUninstalled : ColormapInstalled;
    XSendEvent(d_, xw, False, ColormapChangeMask, &e);
  }
  XSync(d_, False);
  ASSERT_TRUE(Settled(hwnd, xw));
  EXPECT_EQ(paletteMessages() - before, 0);

  // The server's own, all in one batch: one palette change for all of them.
  const Colormap thief = XCreateColormap(d_, xw, DefaultVisual(d_, DefaultScreen(d_)), AllocNone);
  before = paletteMessages();
  for (int i = 0; i < kRealPairs; ++i) {
    XInstallColormap(d_, thief);  // puts the window's colormap out
    XInstallColormap(d_, own);
  }
  XSync(d_, False);
  XSync(d_, False);  // everything for the layer was written before this answer came
  ASSERT_TRUE(Settled(hwnd, xw));
  EXPECT_EQ(paletteMessages() - before, 1);

  // About a colormap that another client put on the window: not ours.
  XSetWindowColormap(d_, xw, thief);
  before = paletteMessages();
  for (int i = 0; i < kRealPairs; ++i) {
    XInstallColormap(d_, thief);
    XUninstallColormap(d_, thief);
  }
  XSync(d_, False);
  XSync(d_, False);
  ASSERT_TRUE(Settled(hwnd, xw));
  EXPECT_EQ(paletteMessages() - before, 0);
  XSetWindowColormap(d_, xw, own);
  XFreeColormap(d_, thief);
  XSync(d_, False);
}

// On a palette screen another client installs a private colormap, which
// puts the screen's out: the program hears that the palette changed
// elsewhere; when the client lets it go, the program's window is told to
// realise its palette again.
TEST_F(X11Layer, AfterAnotherClientsColormapTheWindowRealisesItsPaletteAgain) {
  ASSERT_TRUE(Start("640x480x8"));
  HWND hwnd = Create("PALETTE", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  const Window xw = Shown("PALETTE");
  ASSERT_NE(xw, 0u);
  ASSERT_TRUE(Settled(hwnd, xw));
  Visual* visual = DefaultVisual(d_, DefaultScreen(d_));
  const Colormap other = XCreateColormap(d_, DefaultRootWindow(d_), visual, AllocAll);
  struct Step {
    const char* what;
    std::function<void()> act;
    UINT expected, unexpected;
  };
  const Step steps[] = {
      {"installed", [&] { XInstallColormap(d_, other); }, WM_PALETTECHANGED, WM_QUERYNEWPALETTE},
      {"let go", [&] { XUninstallColormap(d_, other); }, WM_QUERYNEWPALETTE, WM_PALETTECHANGED},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int expected = CountOf(hwnd, step.expected), unexpected = CountOf(hwnd, step.unexpected);
    step.act();
    XSync(d_, False);
    EXPECT_TRUE(Pump([&] { return CountOf(hwnd, step.expected) > expected; }));
    ASSERT_TRUE(Settled(hwnd, xw));
    EXPECT_EQ(CountOf(hwnd, step.expected), expected + 1);
    EXPECT_EQ(CountOf(hwnd, step.unexpected), unexpected);
  }
  XFreeColormap(d_, other);
}

// The window manager check: the root names a check window that must name
// itself too. The answer is kept, and follows changes of either property
// and the check window's end.
TEST_F(X11Layer, FocusGoesStraightToTheWindowWhenTheWindowManagerIsGone) {
  ASSERT_TRUE(Start());
  const Window root = DefaultRootWindow(d_);
  const Atom check = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom activeAtom = XInternAtom(d_, "_NET_ACTIVE_WINDOW", False);
  // The test watches for the requests a window manager would get.
  XSelectInput(d_, root, SubstructureNotifyMask);
  HWND a = Create("FIRST", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  HWND b = Create("SECOND", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 340, 20, 280, 200);
  const Window xa = Shown("FIRST"), xb = Shown("SECOND");
  ASSERT_NE(xa, 0u);
  ASSERT_NE(xb, 0u);

  auto name = [&](Window on, Window named) {
    XChangeProperty(d_, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&named), 1);
  };
  auto activationRequests = [&] {
    XSync(d_, False);
    int n = 0;
    while (XPending(d_) > 0) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == ClientMessage && e.xclient.message_type == activeAtom) ++n;
    }
    return n;
  };
  bool toFirst = true;
  // Activates the two windows in turn; what the layer did about it.
  struct Outcome {
    bool focused;  // the X focus went to the window
    int asked;     // activation requests to a window manager
  };
  auto activate = [&]() -> Outcome {
    // The layer reads the property changes first, as it would between messages.
    XSync(d_, False);
    Pump([] { return false; }, 100);
    activationRequests();
    HWND target = toFirst ? a : b;
    const Window xt = toFirst ? xa : xb;
    toFirst = !toFirst;
    XSetInputFocus(d_, root, RevertToNone, CurrentTime);  // nobody's before
    XSync(d_, False);
    layer::InputActivate(target);
    Pump([] { return false; }, 100);
    Outcome o{};
    o.focused = x11_test::WaitUntil(
        [&] {
          Window focus = 0;
          int revert = 0;
          XGetInputFocus(d_, &focus, &revert);
          return focus == xt;
        },
        500);
    o.asked = activationRequests();
    return o;
  };

  // A running window manager: it is asked.
  Window wm = XCreateSimpleWindow(d_, root, -10, -10, 1, 1, 0, 0, 0);
  name(wm, wm);
  name(root, wm);
  Outcome o = activate();
  EXPECT_EQ(o.asked, 1);
  EXPECT_FALSE(o.focused);

  // Killed: its check window is gone, the root's property stays.
  XDestroyWindow(d_, wm);
  o = activate();
  EXPECT_EQ(o.asked, 0);
  EXPECT_TRUE(o.focused);

  // A new one starts.
  wm = XCreateSimpleWindow(d_, root, -10, -10, 1, 1, 0, 0, 0);
  name(wm, wm);
  name(root, wm);
  o = activate();
  EXPECT_EQ(o.asked, 1);

  // A window the root names that does not name itself: no window manager.
  XDeleteProperty(d_, wm, check);
  o = activate();
  EXPECT_EQ(o.asked, 0);
  EXPECT_TRUE(o.focused);
  XDestroyWindow(d_, wm);
}

// The program sizes its window several times in a row, faster than the
// server's notifications come back: the notifications about the sizes it
// has replaced since are no news, and no WM_SIZE after the last call
// carries anything but the last size.
TEST_F(X11Layer, NotificationsAboutReplacedSizesDoNotReachTheProgram) {
  ASSERT_TRUE(Start());
  HWND hwnd = Create("RESIZED", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  const Window xw = Shown("RESIZED");
  ASSERT_NE(xw, 0u);
  ASSERT_TRUE(Settled(hwnd, xw));
  std::vector<std::pair<int, int>> sizes;  // client sizes of WM_SIZE, after the last call
  bool logging = false;
  gHook = [&](HWND h, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
    if (h == hwnd && msg == WM_SIZE && logging) sizes.emplace_back(LOWORD(lParam), HIWORD(lParam));
    return false;
  };
  for (int i = 0; i < 6; ++i) {
    SetWindowPos(hwnd, nullptr, 0, 0, 320 + 40 * i, 420 - 30 * i, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  logging = true;
  RECT client = {};
  GetClientRect(hwnd, &client);
  Pump([] { return false; }, 100);  // every request is sent
  ASSERT_TRUE(Settled(hwnd, xw));   // and every notification about them read
  ASSERT_TRUE(Settled(hwnd, xw));
  for (const auto& size : sizes) {
    EXPECT_EQ(size.first, client.right) << "a replaced size came back";
    EXPECT_EQ(size.second, client.bottom) << "a replaced size came back";
  }
  RECT now = {};
  GetClientRect(hwnd, &now);
  EXPECT_EQ(now.right, client.right);
  EXPECT_EQ(now.bottom, client.bottom);
  x11_test::Geometry g;
  ASSERT_TRUE(x11_test::GetGeometry(d_, xw, &g));
  EXPECT_EQ(g.width, client.right);
  EXPECT_EQ(g.height, client.bottom);
}

// The window manager gives a window the focus: the core hears of it, and the
// layer asks the window manager for nothing (a request of its own would
// reach it after whatever the user did next, e.g. a minimise, and undo it).
TEST_F(X11Layer, FocusGivenByTheWindowManagerIsNotAskedForAgain) {
  ASSERT_TRUE(Start());
  const Window root = DefaultRootWindow(d_);
  const Atom check = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom activeAtom = XInternAtom(d_, "_NET_ACTIVE_WINDOW", False);
  XSelectInput(d_, root, SubstructureNotifyMask);  // what a window manager would be asked
  Window wm = XCreateSimpleWindow(d_, root, -10, -10, 1, 1, 0, 0, 0);
  XChangeProperty(d_, wm, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&wm), 1);
  XChangeProperty(d_, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&wm), 1);
  HWND a = Create("FIRST", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 280, 200);
  HWND b = Create("SECOND", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 20, 280, 200);
  const Window xa = Shown("FIRST"), xb = Shown("SECOND");
  ASSERT_NE(xa, 0u);
  ASSERT_NE(xb, 0u);
  // The activation requests among what this client heard since it last looked.
  auto asked = [&] {
    XSync(d_, False);
    int n = 0;
    while (XPending(d_) > 0) {
      XEvent e;
      XNextEvent(d_, &e);
      if (e.type == ClientMessage && e.xclient.message_type == activeAtom) ++n;
    }
    return n;
  };
  for (HWND target : {a, b}) {
    const Window xt = target == a ? xa : xb;
    ASSERT_TRUE(Settled(target, xt));
    asked();  // what came before
    const int activations = CountOf(target, WM_ACTIVATE);
    XSetInputFocus(d_, xt, RevertToParent, CurrentTime);  // as the window manager does on a click
    XSync(d_, False);
    ASSERT_TRUE(Pump([&] { return CountOf(target, WM_ACTIVATE) > activations; })) << "the core never heard";
    ASSERT_TRUE(Settled(target, xt));
    EXPECT_EQ(asked(), 0) << "the window manager was asked for the focus it gave";
  }
  XDestroyWindow(d_, wm);
}

// A window that another client unmapped stays shown for the core; activated
// then, it must not be given the X focus (the server refuses it to a window
// not on screen): the focus stays where it was, and no protocol error.
TEST_F(X11Layer, AWindowAnotherClientUnmappedIsNeverGivenTheFocus) {
  ASSERT_TRUE(Start());
  HWND a = Create("KEEPS", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 280, 200);
  HWND b = Create("UNMAPPED", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 20, 280, 200);
  const Window xa = Shown("KEEPS"), xb = Shown("UNMAPPED");
  ASSERT_NE(xa, 0u);
  ASSERT_NE(xb, 0u);
  auto focus = [&] {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(d_, &f, &revert);
    return f;
  };
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_TRUE(Pump([&] { return focus() == xa; })) << "the shown window never got the focus";
  XUnmapWindow(d_, xb);
  XSync(d_, False);
  ASSERT_TRUE(Settled(a, xa));  // the layer has heard of the unmap
  ASSERT_TRUE(IsWindowVisible(b));

  testing::internal::CaptureStderr();
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // activates it
  Pump([] { return false; }, 100);  // whatever the layer asked is sent
  const bool settled = Settled(a, xa);  // and its answer read
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(settled);
  EXPECT_EQ(said, "") << "a protocol error";
  EXPECT_EQ(focus(), xa);
}

// Offscreen frames go through shared memory. An earlier request's error
// (here about a window another client destroyed) must not be taken for the
// attach failing; and pictures that alternate between wide and tall share
// one segment.
TEST_F(X11Layer, SharedMemoryOutlivesOtherErrorsAndKeepsItsLargestSegment) {
  ASSERT_TRUE(Start("1024x768x24", {"-extension", "GLX"}));  // no GLX: drawn offscreen
  HWND main = Create("SHARED", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 620, 260);
  HWND other = Create("OTHER", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 640, 0, 200, 150);
  ASSERT_NE(Shown("SHARED"), 0u);
  const Window otherX = Shown("OTHER");
  ASSERT_NE(otherX, 0u);
  HDC hdc = nullptr;
  ASSERT_NE(StartGL(main, &hdc), nullptr);
  ASSERT_TRUE(SharedSegments().empty());

  // The layer asks something about the window before it hears that it is
  // gone: the error is on its way when the first frame is put.
  XDestroyWindow(d_, otherX);
  XSync(d_, False);
  SetWindowTextA(other, "RENAMED");
  DrawFrame(hdc);
  const std::set<unsigned long> first = SharedSegments();
  EXPECT_EQ(first.size(), 1u) << "the first frame was not put through shared memory";

  std::vector<std::set<unsigned long>> segments;
  for (int i = 0; i < 4; ++i) {
    const bool tall = i % 2 == 0;
    SetWindowPos(main, nullptr, 0, 0, tall ? 260 : 620, tall ? 620 : 260, SWP_NOMOVE | SWP_NOZORDER);
    Pump([] { return false; }, 60);  // the offscreen buffer follows the size between messages
    DrawFrame(hdc);
    segments.push_back(SharedSegments());
  }
  // Grown once to hold both, then kept.
  for (size_t i = 1; i < segments.size(); ++i) {
    EXPECT_EQ(segments[i].size(), 1u);
    EXPECT_EQ(segments[i], segments[0]) << "a new segment at put " << i + 1;
  }
}

// A 30-bit screen (10 bits a channel): full intensity is the top of the
// channel, not the 8-bit value shifted up.
TEST_F(X11Layer, WhiteOnATenBitChannelScreenIsFullIntensity) {
  ASSERT_TRUE(Start("640x480x30", {"-extension", "GLX"}));
  ASSERT_EQ(DefaultDepth(d_, DefaultScreen(d_)), 30);
  Create("WHITE", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, "White");
  const Window xw = Shown("WHITE");
  ASSERT_NE(xw, 0u);
  unsigned long pixel = 0;
  EXPECT_TRUE(Pump([&] {
    XImage* image = XGetImage(d_, xw, 10, 10, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel != 0;
  })) << "the background was never drawn";
  const Visual* v = DefaultVisual(d_, DefaultScreen(d_));
  EXPECT_EQ(pixel, v->red_mask | v->green_mask | v->blue_mask) << std::hex << pixel;
}

// _NET_WM_STATE as other clients may leave it: longer than one read, and of
// the wrong type. (No window manager here, so there is no WM_STATE.)
TEST_F(X11Layer, TheHiddenStateIsReadWholeAndOnlyFromAListOfAtoms) {
  ASSERT_TRUE(Start());
  HWND hwnd = Create("STATE", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
  HWND marker = Create("MARKER", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 340, 20, 200, 150);
  const Window xw = Shown("STATE"), markerX = Shown("MARKER");
  ASSERT_NE(xw, 0u);
  ASSERT_NE(markerX, 0u);
  const Atom state = XInternAtom(d_, "_NET_WM_STATE", False);
  const Atom hidden = XInternAtom(d_, "_NET_WM_STATE_HIDDEN", False);
  std::vector<Atom> many;
  for (int i = 0; i < 80; ++i) many.push_back(XInternAtom(d_, ("_TEST_STATE_" + std::to_string(i)).c_str(), False));
  auto set = [&](Atom type, std::vector<Atom> atoms) {
    std::vector<long> values(atoms.begin(), atoms.end());
    XChangeProperty(d_, xw, state, type, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XSync(d_, False);
    // Messages of the marker window come after the property's in the layer's queue.
    EXPECT_TRUE(Settled(marker, markerX));
    Pump([] { return false; }, 60);
  };

  std::vector<Atom> hiddenLast = many;
  hiddenLast.push_back(hidden);  // the 81st atom
  set(XA_ATOM, hiddenLast);
  EXPECT_TRUE(IsIconic(hwnd)) << "the hidden state past the first read was missed";

  set(XA_CARDINAL, {hidden});  // not a list of atoms: says nothing
  EXPECT_TRUE(IsIconic(hwnd));

  set(XA_ATOM, many);  // a list without it: shown again
  EXPECT_FALSE(IsIconic(hwnd));
}

// On a palette screen every colour the layer shows takes a shared cell of
// the default colormap: they go back when the back-end goes.
TEST_F(X11Layer, ColourCellsGoBackWhenTheBackEndGoes) {
  ASSERT_TRUE(Start("640x480x8"));
  const Colormap colormap = DefaultColormap(d_, DefaultScreen(d_));
  const int before = FreeCells(d_, colormap);
  Create("WHITE", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, "White");
  ASSERT_NE(CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDialogId), nullptr, TestDialogProc, 0),
            nullptr);
  ASSERT_NE(Shown("WHITE"), 0u);
  ASSERT_NE(Shown("LAYER PANEL"), 0u);
  Pump([] { return false; }, 200);
  const int inUse = FreeCells(d_, colormap);
  EXPECT_LT(inUse, before) << "the layer took no cells";
  layer::InstallBackend(nullptr);
  EXPECT_EQ(FreeCells(d_, colormap), before);
}

TEST(X11RepeatedLines, SaysALineOnceThenHowOftenItCame) {
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    x11::RepeatedLines lines(out);
    for (int i = 0; i < 25; ++i) lines.Say("first");
    lines.Say("second");
    lines.Say("first");
    lines.Say("first");
    lines.Flush();
    lines.Flush();
  }
  std::rewind(out);
  std::string text;
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  std::fclose(out);
  EXPECT_EQ(text,
            "first\n"
            "kelvane: (the line above 10 more times so far)\n"
            "kelvane: (the line above 24 more times)\n"
            "second\n"
            "first\n"
            "kelvane: (the line above 1 more time)\n");
}

}  // namespace
