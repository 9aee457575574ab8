// The headless back-end: the virtual clock, scripted input, the ends of a run,
// Reset, and the same frames on every run.
#include <GL/gl.h>

#include "tests/platform/core/core_test_support.h"

namespace layer_test {
namespace {

// A fixture whose ticking window records the virtual time of each WM_TIMER in ticks_ and can draw
// a frame per tick. hwnd_ and hdc_ are shared with the lambdas that the tests register.
class Headless : public LayerTest {
 public:
  // A window with a timer; each tick draws a frame that changes with the tick
  // when `draw` is set.
  HWND StartTicking(UINT periodMs, bool draw) {
    // CS_OWNDC gives each window a private DC, so the hdc_ that StartGL fills stays usable for
    // every later SwapBuffers.
    RegisterLoggingClass("Ticking", CS_OWNDC);
    hwnd_ = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 160, 140, nullptr, "Ticking");
    // Timer id 1 has no callback, so WM_TIMER arrives at the window procedure, where gHook sees
    // it.
    SetTimer(hwnd_, 1, periodMs, nullptr);
    if (draw) {
      EXPECT_NE(StartGL(hwnd_, &hdc_), nullptr);
    }
    // The hook returns false for every message; it only records the tick and draws.
    gHook = [this, draw](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == WM_TIMER) {
        ticks_.push_back(headless::NowMs());
        // The tick number comes from ticks_.size(), so tick 4 turns the triangle by 4 × 7.5 = 30
        // degrees. Successive frames therefore differ, which the bit-for-bit test checks.
        if (draw) DrawTick(static_cast<int>(ticks_.size()));
      }
      return false;
    };
    return hwnd_;
  }
  // A lit-free but not trivial picture: a triangle turning with the tick.
  void DrawTick(int tick) {
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(static_cast<float>(tick) * 7.5f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(-0.6f, -0.5f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex2f(0.6f, -0.4f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex2f(0.0f, 0.7f);
    glEnd();
    SwapBuffers(hdc_);
  }
  HWND hwnd_ = nullptr;
  HDC hdc_ = nullptr;
  std::vector<int64_t> ticks_;
};

TEST_F(Headless, TheClockJumpsToTheNextTimerOrScriptedEvent) {
  StartTicking(250, false);
  int64_t scriptedAt = -1;
  headless::At(1000, [&] {
    scriptedAt = headless::NowMs();
    PostQuitMessage(0);
  });
  // Registered after the event at 1000 yet run at 620: scripted events fire in time order, not in
  // the order they were added.
  headless::At(620, [&] { headless::TypeChar('k', hwnd_); });
  headless::RunResult r = RunMessageLoop();
  EXPECT_EQ(r.reason, headless::EndReason::kReturned) << r.message;
  EXPECT_EQ(scriptedAt, 1000);
  EXPECT_EQ(r.timeMs, 1000);
  EXPECT_EQ(ticks_, (std::vector<int64_t>{250, 500, 750}));  // the quit came before the tick at 1000
  for (const Logged& l : gLog) {
    if (l.msg == WM_KEYDOWN) {
      // The key-down carries the virtual-key code, which for a letter is the uppercase character,
      // even though 'k' was typed.
      EXPECT_EQ(l.wParam, static_cast<WPARAM>('K'));
    }
  }
  EXPECT_EQ(CountOf(hwnd_, WM_CHAR), 1);
}

TEST_F(Headless, EveryRunEndsWithItsReason) {
  struct Case {
    const char* what;
    std::function<void(Headless*)> setUp;
    std::function<int()> entry;  // null: a message loop
    headless::EndReason reason;
    int64_t timeMs;
  };
  const Case cases[] = {
      {"returned", [](Headless*) {}, [] { return 7; }, headless::EndReason::kReturned, 0},
      {"swap limit", [](Headless* t) { t->StartTicking(50, true); headless::StopAfterSwaps(3); }, nullptr,
       headless::EndReason::kSwapLimit, 150},
      {"time limit", [](Headless* t) { t->StartTicking(100, false); headless::StopAtTime(1234); }, nullptr,
       headless::EndReason::kTimeLimit, 1234},
      {"condition", [](Headless* t) {
         t->StartTicking(100, false);
         // Checked as the run goes: the tick at 500 pushes the fifth entry, so the run ends at
         // 500.
         headless::StopWhen([t] { return t->ticks_.size() >= 5; });
       },
       nullptr, headless::EndReason::kCondition, 500},
      {"script exhausted", [](Headless* t) {
         // No timer here, so once the key typed at 300 is delivered nothing is left, and the run
         // ends at 300 as exhausted.
         t->hwnd_ = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 100, 100);
         headless::At(300, [t] { headless::TypeChar('a', t->hwnd_); });
       },
       nullptr, headless::EndReason::kScriptExhausted, 300},
      {"idle with a ticking timer", [](Headless* t) { t->StartTicking(100, false); }, nullptr,
       headless::EndReason::kIdle, 60000},
      {"idle counted from the last input", [](Headless* t) {
         t->StartTicking(100, false);
         // Input restarts the idle count: 30000 + 60000 ends the run at 90000, not at 60000.
         headless::At(30000, [t] { headless::TypeChar('a', t->hwnd_); });
       },
       nullptr, headless::EndReason::kIdle, 90000},
      {"drawing is not idle", [](Headless* t) { t->StartTicking(100, true); headless::StopAtTime(70000); }, nullptr,
       headless::EndReason::kTimeLimit, 70000},
  };
  // Start resets the back-end for each case, ticks_ is cleared, and gHook is nulled at the end, so
  // no limit, script or hook carries into the next case.
  for (const Case& c : cases) {
    Start(headless::Config());
    ticks_.clear();
    c.setUp(this);
    // A null entry means the case runs the message loop instead of a function.
    headless::RunResult r = c.entry ? headless::Run(c.entry) : RunMessageLoop();
    EXPECT_EQ(r.reason, c.reason) << c.what << ": " << r.message;
    EXPECT_EQ(r.timeMs, c.timeMs) << c.what;
    EXPECT_FALSE(r.message.empty()) << c.what;
    EXPECT_EQ(r.swaps, headless::TotalSwaps()) << c.what;
    if (c.reason == headless::EndReason::kReturned) {
      EXPECT_EQ(r.exitCode, 7);
    }
    if (c.reason == headless::EndReason::kSwapLimit) {
      EXPECT_EQ(r.swaps, 3);
    }
    if (c.reason == headless::EndReason::kIdle) {
      // The idle end names its 60-second span in the message.
      EXPECT_NE(r.message.find("60 s"), std::string::npos) << r.message;
    }
    gHook = nullptr;
  }
}

// A window wider than the renderer can draw: the context cannot be made
// current on it, and the run ends saying so instead of drawing nowhere.
TEST_F(Headless, AContextThatCannotDrawAtItsWindowsSizeEndsTheRun) {
  headless::Config config;
  // The screen is widened so that the 33000-pixel window fits on it; only the renderer's limit can
  // then refuse the size.
  config.screenWidth = 40000;
  Start(config);
  RegisterLoggingClass("Wide", CS_OWNDC);
  bool madeCurrent = false;
  headless::RunResult r = headless::Run([&] {
    hwnd_ = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 33000, 120, nullptr, "Wide");
    madeCurrent = StartGL(hwnd_, &hdc_) != nullptr;
    return 0;
  });
  EXPECT_FALSE(madeCurrent);
  EXPECT_EQ(r.reason, headless::EndReason::kGlFailed) << r.message;
  // The expected message is built from the client size, not the 33000 outer width, because the
  // framebuffer follows the client area.
  const RECT client = headless::ClientRect(hwnd_);
  EXPECT_EQ(r.message, "offscreen OpenGL: a framebuffer of " + std::to_string(client.right - client.left) + " x " +
                           std::to_string(client.bottom - client.top) + " cannot be completed");
}

TEST_F(Headless, ScriptedInputReachesTheProgram) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  HWND button = CreateWindowExA(0, "BUTTON", "B", WS_CHILD | WS_VISIBLE, 20, 30, 60, 20, hwnd,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(77)), nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  bool conditionRan = false;
  // The second term of each coordinate, 25,35 here and 5,5 below, falls inside and outside the
  // button's client rectangle of 20..80 by 30..50.
  headless::At(100, [&] { headless::ClickAt(14 + 25, 43 + 35); });  // inside the button
  headless::At(200, [&] { headless::ClickAt(14 + 5, 43 + 5); });    // beside it
  headless::At(300, [&] { headless::DragTo(hwnd, 40, 50); });
  headless::At(400, [&] { headless::FrameButton(hwnd, SC_MINIMIZE); });
  // Fires once the minimise at 400 takes effect and restores the window, so the run ends restored
  // and IsIconic is false below.
  headless::When([&] { return IsIconic(hwnd) != FALSE; },
                 [&] {
                   conditionRan = true;
                   headless::FrameButton(hwnd, SC_RESTORE);
                 });
  headless::RunResult r = RunMessageLoop();
  EXPECT_EQ(r.reason, headless::EndReason::kScriptExhausted) << r.message;
  std::vector<WPARAM> commands;
  for (const Logged& l : gLog) {
    if (l.hwnd == hwnd && l.msg == WM_COMMAND) commands.push_back(l.wParam);
  }
  // Only the click inside the button reaches the parent as a WM_COMMAND: id 77 with BN_CLICKED.
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(77, BN_CLICKED)}));
  EXPECT_EQ(CountOf(hwnd, WM_LBUTTONDOWN), 1);  // the click beside the button
  EXPECT_TRUE(conditionRan);
  EXPECT_FALSE(IsIconic(hwnd));
  RECT rect = headless::WindowRect(hwnd);
  // DragTo moved the window to 40,50 and kept its 300 width.
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right - rect.left, 300);
  EXPECT_GE(CountOf(hwnd, WM_MOVE), 1);
}

TEST_F(Headless, ResetDropsEverything) {
  StartTicking(100, true);
  bool oldObserverCalled = false, oldScriptRan = false;
  headless::OnSwap([&](const headless::Frame&) { oldObserverCalled = true; });
  headless::StopAfterSwaps(2);
  RunMessageLoop();
  ASSERT_GT(headless::TotalSwaps(), 0);
  HWND old = hwnd_;
  // Registered after the run ended, so this event is still pending; the Start below must drop it
  // along with the observer.
  headless::At(5000, [&] { oldScriptRan = true; });

  oldObserverCalled = false;
  Start(headless::Config());
  EXPECT_FALSE(IsWindow(old));
  EXPECT_TRUE(headless::Windows().empty());
  EXPECT_EQ(headless::NowMs(), 0);
  EXPECT_EQ(headless::TotalSwaps(), 0);
  EXPECT_EQ(headless::WaitCount(), 0);
  EXPECT_EQ(headless::LastFrame(old), nullptr);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  ticks_.clear();
  StartTicking(100, true);  // the class can be registered again
  headless::StopAtTime(350);
  headless::RunResult r = RunMessageLoop();
  EXPECT_EQ(r.reason, headless::EndReason::kTimeLimit) << r.message;  // not the old swap limit
  // The limit of 350 with 100 ms ticks leaves the ticks at 100, 200 and 300, so 3 swaps; the
  // earlier limit of 2 swaps is gone.
  EXPECT_EQ(r.swaps, 3);
  EXPECT_FALSE(oldObserverCalled);
  EXPECT_FALSE(oldScriptRan);
}

TEST_F(Headless, TheSameScriptGivesTheSameFramesBitForBit) {
  // Each call starts a fresh back-end and the same script, so two calls should record identical
  // frames.
  auto run = [this] {
    Start(headless::Config());
    ticks_.clear();
    StartTicking(40, true);
    headless::At(300, [this] { headless::DragFrameTo(hwnd_, 200, 120); });
    std::vector<headless::Frame> frames;
    headless::OnSwap([&](const headless::Frame& f) { frames.push_back(f); });
    headless::StopAfterSwaps(16);
    RunMessageLoop();
    return frames;
  };
  const std::vector<headless::Frame> first = run();
  const std::vector<headless::Frame> second = run();
  ASSERT_EQ(first.size(), 16u);
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].timeMs, second[i].timeMs) << i;
    // Frame indices count from 0 in swap order.
    EXPECT_EQ(first[i].index, static_cast<int>(i));
    EXPECT_TRUE(first[i].rgb == second[i].rgb) << "frame " << i;
    if (i > 0) {
      // The turning triangle changes every frame, so equal neighbours would mean a swap showed a
      // stale picture.
      EXPECT_FALSE(first[i].rgb == first[i - 1].rgb) << "frame " << i << " should differ from the last";
    }
  }
  // The frame follows the client size: 160 x 140 outer, then 200 x 120.
  EXPECT_EQ(first.front().width, 152);
  // A 160 × 140 outer size gives a 152 × 113 client area, and 200 × 120 gives 192 × 93; the frame
  // border takes the same 8 by 27 pixels both times.
  EXPECT_EQ(first.front().height, 113);
  EXPECT_EQ(first.back().width, 192);
  EXPECT_EQ(first.back().height, 93);
}

TEST(HeadlessOutsideARun, AnEndOutsideARunExitsWithStatusThree) {
  // The threadsafe style re-runs the test binary for the child, so the exit code and output are
  // the child's own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        headless::Reset();
        MSG msg;
        GetMessageA(&msg, nullptr, 0, 0);  // nothing will ever come
      },
      ::testing::ExitedWithCode(3), "headless run ended: the program waits");
}

}  // namespace
}  // namespace layer_test
