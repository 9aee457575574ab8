#include "tests/platform/x11/program_on_x.h"

#include <chrono>
#include <thread>

#include <X11/keysym.h>

namespace program_on_x {

using x11_test::Geometry;
using x11_test::Program;
using x11_test::XServer;

Layout HeadlessLayout() {
  headless::Config config;
  app_test::ProgramOutcome outcome = app_test::RunProgram(config, [] {
    app_test::SnapAt(50, "start");
    headless::StopAtTime(100);
  });
  Layout layout;
  if (const app_test::Snapshot* start = outcome.Find("start")) {
    layout.mainClient = start->mainClient;
    layout.panelClient = start->panelClient;
  }
  return layout;
}

app_test::KeptPicture HeadlessPanel(int depth) {
  headless::Config config;
  config.screenDepth = depth;
  app_test::ProgramOutcome outcome = app_test::RunProgram(config, [] {
    headless::At(300, [] { app_test::KeepPicture(app_test::Panel(), "panel"); });
    headless::StopAtTime(400);
  });
  const app_test::KeptPicture* panel = outcome.FindPicture("panel");
  return panel != nullptr ? *panel : app_test::KeptPicture{};
}

int HeadlessFrameShowing(int depth, const std::vector<uint8_t>& rgb) {
  headless::Config config;
  config.screenDepth = depth;
  const uint64_t target = app_test::HashPicture(rgb);
  app_test::ProgramOutcome outcome = app_test::RunProgram(config, [target] {
    headless::StopWhen([target] {
      const headless::Frame* frame = headless::LastFrame(app_test::MainWindow());
      return frame != nullptr && app_test::HashPicture(frame->rgb) == target;
    });
    headless::StopAtTime(61000);
  });
  for (const app_test::SwapRecord& s : outcome.swaps) {
    if (s.mainWindow && s.hash == target) return s.frameIndex;
  }
  return 0;
}


bool FindWindows(Display* display, Windows* out) {
  return x11_test::WaitUntil(
      [&] {
        out->main = x11_test::FindWindowNamed(display, kMainTitle);
        out->panel = x11_test::FindWindowNamed(display, kPanelTitle);
        return out->main != 0 && out->panel != 0 && x11_test::OnScreen(display, out->main) &&
               x11_test::OnScreen(display, out->panel) &&
               x11_test::GetGeometry(display, out->main, &out->mainGeometry) &&
               x11_test::GetGeometry(display, out->panel, &out->panelGeometry);
      },
      kStartMs);
}


bool Start(Session* s, const std::string& screen, const std::vector<std::string>& options, bool windowManager,
           const std::vector<std::string>& launcher, const std::vector<std::string>& environment) {
  s->server = std::make_unique<XServer>(screen, options, launcher);
  if (!s->server->Running()) return s->failure = "Xvfb did not start", false;
  if (windowManager && !s->server->StartWindowManager()) return s->failure = "openbox did not start", false;
  s->program = std::make_unique<Program>(x11_test::ProgramPath(), s->server->Name(), environment);
  s->d = s->server->display();
  if (!FindWindows(s->d, &s->w)) return s->failure = "no windows: " + s->program->Stderr(), false;
  return true;
}

std::vector<uint8_t> SteadyPicture(Display* display, Window window) {
  int width = 0, height = 0;
  std::vector<uint8_t> last = x11_test::Grab(display, window, &width, &height);
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    std::vector<uint8_t> now = x11_test::Grab(display, window, &width, &height);
    if (now == last) return now;
    last = std::move(now);
  }
  return {};
}

void ClickPanel(Display* display, const Windows& w, int x, int y) {
  x11_test::Click(display, w.panelGeometry.x + x, w.panelGeometry.y + y);
}


void MovePanelAside(Display* display, Windows* w) {
  const int x = w->mainGeometry.x + w->mainGeometry.width + 20;
  XMoveWindow(display, w->panel, x, w->panelGeometry.y);
  XSync(display, False);
  x11_test::WaitUntil(
      [&] { return x11_test::GetGeometry(display, w->panel, &w->panelGeometry) && w->panelGeometry.x == x; }, 5000);
}

int ExitOnEsc(Display* display, const Windows& w, Program& program) {
  // A user gives the main window the focus with a click, then presses Esc
  // once it has the keyboard (a slow program may take a while to give it).
  x11_test::Click(display, w.mainGeometry.x + 5, w.mainGeometry.y + 5);
  x11_test::WaitUntil(
      [&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus == w.main;
      },
      20000);
  x11_test::PressKey(display, XK_Escape);
  int status = -100;
  if (!program.WaitForExit(30000, &status)) return -100;  // slow under the sanitizers
  return status;
}

}  // namespace program_on_x
