// The program under a storm of what other X clients can send or do to its
// windows: foreign events of every kind with any contents, and real moves
// and resizes. Afterwards it must keep its windows' sizes, still answer its
// panel and Esc, and its memory must not have grown with the storm.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>

// Xlib's macros come after everything they could clash with.
#include "tests/platform/x11/x11_session.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using x11_test::Geometry;
using x11_test::Program;
using x11_test::XServer;

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class Storm {
 public:
  Storm(Display* display, std::vector<Window> targets, uint32_t seed)
      : display_(display), targets_(std::move(targets)), random_(seed) {
    escape_ = XKeysymToKeycode(display, XK_Escape);
    deleteWindow_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
    protocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
    const char* names[] = {"WM_STATE", "_NET_WM_STATE", "_NET_WM_NAME", "KELVANE_TEST_UNKNOWN_A",
                           "KELVANE_TEST_UNKNOWN_B", "_NET_WM_PING", "WM_TAKE_FOCUS"};
    for (const char* name : names) atoms_.push_back(XInternAtom(display, name, False));
  }

  // `count` events and requests, one at a time at random.
  void Blow(int count) {
    for (int i = 0; i < count; ++i) {
      One();
      if (i % 50 == 49) {
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    XSync(display_, False);
  }

 private:
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  long Long() { return std::uniform_int_distribution<long>(-2147483647L, 2147483647L)(random_); }
  Atom AnyAtom() { return atoms_[static_cast<size_t>(Int(0, static_cast<int>(atoms_.size()) - 1))]; }

  void Send(Window target, XEvent& event, long mask) {
    event.xany.display = display_;
    event.xany.window = target;
    XSendEvent(display_, target, False, mask, &event);
  }

  void One() {
    const Window target = targets_[static_cast<size_t>(Int(0, static_cast<int>(targets_.size()) - 1))];
    XEvent e{};
    switch (Int(0, 11)) {
      case 0: {  // client messages of unknown types, with any data (never a close)
        e.xclient.type = ClientMessage;
        e.xclient.message_type = Int(0, 1) ? protocols_ : AnyAtom();
        e.xclient.format = 32;
        for (long& l : e.xclient.data.l) l = Long();
        if (static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_) e.xclient.data.l[0] = 0;
        Send(target, e, NoEventMask);
        break;
      }
      case 1:
      case 2: {  // keys with any code (but Esc) and modifiers (but Control, which makes Ctrl+[ an Esc)
        e.xkey.type = Int(0, 1) ? KeyPress : KeyRelease;
        e.xkey.keycode = static_cast<unsigned>(Int(8, 255));
        if (e.xkey.keycode == escape_) e.xkey.keycode = escape_ + 1;
        e.xkey.state = static_cast<unsigned>(Int(0, 0xFF)) & ~static_cast<unsigned>(ControlMask);
        e.xkey.x = Int(-5000, 5000);
        e.xkey.y = Int(-5000, 5000);
        e.xkey.root = DefaultRootWindow(display_);
        e.xkey.same_screen = True;
        Send(target, e, e.xkey.type == KeyPress ? KeyPressMask : KeyReleaseMask);
        break;
      }
      case 3: {  // buttons anywhere
        e.xbutton.type = Int(0, 1) ? ButtonPress : ButtonRelease;
        e.xbutton.button = static_cast<unsigned>(Int(1, 9));
        e.xbutton.x = Int(-32768, 32767);
        e.xbutton.y = Int(-32768, 32767);
        e.xbutton.root = DefaultRootWindow(display_);
        e.xbutton.same_screen = True;
        Send(target, e, e.xbutton.type == ButtonPress ? ButtonPressMask : ButtonReleaseMask);
        break;
      }
      case 4: {  // absurd geometry
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = target;
        const int sizes[] = {0, 1, 70000, 32767, Int(2, 3000)};
        e.xconfigure.width = sizes[Int(0, 4)];
        e.xconfigure.height = sizes[Int(0, 4)];
        e.xconfigure.x = Int(-32768, 32767);
        e.xconfigure.y = Int(-32768, 32767);
        Send(target, e, StructureNotifyMask);
        break;
      }
      case 5: {  // exposures, also outside the window
        e.xexpose.type = Expose;
        e.xexpose.x = Int(-5000, 5000);
        e.xexpose.y = Int(-5000, 5000);
        e.xexpose.width = Int(0, 65535);
        e.xexpose.height = Int(0, 65535);
        e.xexpose.count = Int(0, 3);
        Send(target, e, ExposureMask);
        break;
      }
      case 6: {  // focus comings and goings
        e.xfocus.type = Int(0, 1) ? FocusIn : FocusOut;
        e.xfocus.mode = Int(0, 3);
        e.xfocus.detail = Int(0, 7);
        Send(target, e, FocusChangeMask);
        break;
      }
      case 7: {  // colormap notifications naming unknown colormaps
        e.xcolormap.type = ColormapNotify;
        e.xcolormap.colormap = static_cast<Colormap>(Int(1, 0x3FFFFFFF));
        e.xcolormap.c_new = Int(0, 1);
        e.xcolormap.state = Int(0, 1) ? ColormapInstalled : ColormapUninstalled;
        Send(target, e, ColormapChangeMask);
        break;
      }
      case 8: {  // property, map and unmap notifications
        const int kind = Int(0, 2);
        if (kind == 0) {
          e.xproperty.type = PropertyNotify;
          e.xproperty.atom = AnyAtom();
          e.xproperty.state = Int(0, 1) ? PropertyNewValue : PropertyDelete;
          Send(target, e, PropertyChangeMask);
        } else {
          e.type = kind == 1 ? MapNotify : UnmapNotify;
          e.xmap.event = target;
          Send(target, e, StructureNotifyMask);
        }
        break;
      }
      case 9: {  // a real resize to any size
        XResizeWindow(display_, target, static_cast<unsigned>(Int(1, 4000)), static_cast<unsigned>(Int(1, 4000)));
        break;
      }
      case 10: {  // a real move anywhere
        XMoveWindow(display_, target, Int(-3000, 3000), Int(-3000, 3000));
        break;
      }
      default: {  // a reparenting nobody did
        e.xreparent.type = ReparentNotify;
        e.xreparent.event = target;
        e.xreparent.parent = static_cast<Window>(Int(1, 0x3FFFFFFF));
        Send(target, e, StructureNotifyMask);
        break;
      }
    }
  }

  Display* display_;
  std::vector<Window> targets_;
  std::mt19937 random_;
  KeyCode escape_ = 0;
  Atom deleteWindow_ = 0, protocols_ = 0;
  std::vector<Atom> atoms_;
};

bool FindBoth(Display* d, Window* main, Window* panel, Geometry* mainAt, Geometry* panelAt) {
  return x11_test::WaitUntil(
      [&] {
        *main = x11_test::FindWindowNamed(d, " Kelvane ");
        *panel = x11_test::FindWindowNamed(d, "CONTROLES");
        return *main != 0 && *panel != 0 && x11_test::OnScreen(d, *main) && x11_test::OnScreen(d, *panel) &&
               x11_test::GetGeometry(d, *main, mainAt) && x11_test::GetGeometry(d, *panel, panelAt);
      },
      20000);
}

TEST(X11ProgramUnderAStorm, KeepsItsSizesAnswersItsPanelAndEscAndItsMemoryStaysFlat) {
  for (const char* screen : {"1280x1024x24", "1280x1024x8"}) {
    SCOPED_TRACE(screen);
    XServer server(screen);
    ASSERT_TRUE(server.Running());
    Program program(x11_test::ProgramPath(), server.Name());
    Display* d = server.display();
    Window main = 0, panel = 0;
    Geometry mainAt, panelAt;
    ASSERT_TRUE(FindBoth(d, &main, &panel, &mainAt, &panelAt)) << program.Stderr();
    std::vector<Window> targets = {main, panel};
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, main, &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; ++i) targets.push_back(children[i]);  // the GL child, if any
      if (children != nullptr) XFree(children);
    }

    // The same storm three times over: the allocator keeps what the largest
    // sizes needed, but nothing may grow with the number of events.
    long resident[3] = {};
    for (long& r : resident) {
      Storm(d, targets, 20261213).Blow(1500);
      // Frames drawn at the window's own size after the storm (REDRAW draws
      // one even if the storm's clicks paused the playback) let the GL driver
      // drop the buffers it made for the storm's odd sizes.
      XMoveWindow(d, panel, mainAt.x + mainAt.width + 20, panelAt.y);
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      x11_test::Click(d, mainAt.x + mainAt.width + 20 + 130, panelAt.y + 64);  // REDRAW
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      r = ResidentKiB(program.pid());
      ASSERT_GT(r, 0) << "the program did not survive the storm: " << program.Stderr();
    }
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator holds freed memory back on purpose
    EXPECT_LT(resident[2] - resident[1], 8 * 1024)
        << resident[0] << " KiB, then " << resident[1] << " KiB, then " << resident[2] << " KiB";
#endif

    // Both windows at their fixed sizes again; put them back where they were
    // (the storm's real moves took them anywhere), as a user would drag them.
    Geometry now;
    EXPECT_TRUE(x11_test::WaitUntil(
        [&] {
          return x11_test::GetGeometry(d, main, &now) && now.width == mainAt.width && now.height == mainAt.height;
        },
        5000))
        << "main window " << now.width << "x" << now.height;
    EXPECT_TRUE(x11_test::WaitUntil(
        [&] {
          return x11_test::GetGeometry(d, panel, &now) && now.width == panelAt.width && now.height == panelAt.height;
        },
        5000))
        << "panel " << now.width << "x" << now.height;
    XMoveWindow(d, main, mainAt.x, mainAt.y);
    XMoveWindow(d, panel, mainAt.x + mainAt.width + 20, panelAt.y);
    XSync(d, False);
    x11_test::WaitUntil([&] { return x11_test::GetGeometry(d, panel, &panelAt) && panelAt.x > mainAt.x + mainAt.width; },
                        5000);

    // The panel still answers: REDRAW restarts the trace and, if the storm's
    // clicks left the playback paused or ended, PAUSA - REST plays it on.
    x11_test::Click(d, panelAt.x + 130, panelAt.y + 64);  // REDRAW
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int width = 0, height = 0;
    const std::vector<uint8_t> restarted = x11_test::Grab(d, main, &width, &height);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    if (x11_test::Grab(d, main, &width, &height) == restarted) x11_test::Click(d, panelAt.x + 130, panelAt.y + 25);
    EXPECT_TRUE(x11_test::WaitUntil([&] { return x11_test::Grab(d, main, &width, &height) != restarted; }, 5000))
        << "the playback does not go on";

    // Esc once the click has given the main window the keyboard (the
    // program may still be working through what the storm queued).
    x11_test::Click(d, mainAt.x + 5, mainAt.y + 5);
    x11_test::WaitUntil(
        [&] {
          Window focus = 0;
          int revert = 0;
          XGetInputFocus(d, &focus, &revert);
          return focus == main;
        },
        20000);
    x11_test::PressKey(d, XK_Escape);
    int status = -100;
    ASSERT_TRUE(program.WaitForExit(30000, &status)) << program.Stderr();  // slow under the sanitizers
    EXPECT_EQ(status, 0) << program.Stderr();
    // Whatever it said, it said in lines of protocol errors only.
    const std::string text = program.Stderr();
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      EXPECT_EQ(line.rfind("kelvane: X protocol error: ", 0), 0u) << line;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
}

}  // namespace
