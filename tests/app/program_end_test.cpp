// How the program ends: Esc or the close box end it with status 0; a failure
// it cannot run on from shows its message and ends the process with status 1,
// having drawn nothing, even while ticks, paints and palette messages keep
// arriving under the message box.
#include <gtest/gtest.h>

#include "app/control_panel.h"
#include "app/main_window.h"
#include "render/frame.h"
#include "resources/resource_ids.h"
#include "tests/app/scenario.h"

namespace {

using namespace app_test;

TEST(ProgramEnd, EscapeEndsWithStatusZero) {
  const std::vector<Step> steps = {
      {1050, Do::kNothing, 11, 0, 11},
      // Any other character is left to the default handling.
      {1060, Do::kOtherChar, 11, 0, 11},
      {1150, Do::kNothing, 12, 0, 12},
  };
  ProgramOutcome out = RunProgram(SmallScreen(), [&] {
    ScheduleSteps(steps);
    headless::At(1160, [] { Perform(Do::kEscape); });
  });
  ExpectSteps(out, steps);
  ExpectCleanReturn(out);
  EXPECT_EQ(out.endMs, 1160);
  EXPECT_EQ(out.MainSwaps(), 12);
}

TEST(ProgramEnd, CloseBoxEndsWithStatusZero) {
  ProgramOutcome out = RunProgram(SmallScreen(), [] {
    headless::At(1050, [] { Perform(Do::kCloseBox); });
  });
  ExpectCleanReturn(out);
  EXPECT_EQ(out.endMs, 1050);
  EXPECT_EQ(out.MainSwaps(), 11);
}

// Closing the panel first does not end the program; closing the main window
// afterwards does.
TEST(ProgramEnd, PanelClosedThenMainWindowClosed) {
  ProgramOutcome out = RunProgram(SmallScreen(), [] {
    headless::At(1050, [] { Perform(Do::kClosePanel); });
    SnapAt(5050, "playing on");
    headless::At(5060, [] { Perform(Do::kCloseBox); });
  });
  ExpectCleanReturn(out);
  const Snapshot* s = out.Find("playing on");
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->panelShown);
  EXPECT_GT(s->frameIndex, 50);
  EXPECT_EQ(out.endMs, 5060);
}

struct FailureCase {
  const char* name;
  bool failChoose, failSet, failContext;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureExit : public testing::TestWithParam<FailureCase> {};

// The failure box stays up for 2 s of virtual time. Meanwhile the timer
// ticks, and the test paints the window, sends both palette messages, a size
// message and the panel's REDRAW command: none of them may draw.
TEST_P(FailureExit, ShowsItsMessageDrawsNothingAndExitsWithOne) {
  const FailureCase& c = GetParam();
  RunOptions options;
  options.config = SmallScreen();
  options.config.screenDepth = 8;  // a palette exists before the context is made
  options.config.failChoosePixelFormat = c.failChoose;
  options.config.failSetPixelFormat = c.failSet;
  options.config.failCreateContext = c.failContext;
  options.config.messageBoxDelayMs = 2000;
  ProgramOutcome out = RunProgram(options, [] {
    SnapAt(350, "box up");
    headless::At(450, [] {
      HWND main = MainWindow();
      InvalidateRect(main, nullptr, FALSE);
      SendMessageA(main, WM_QUERYNEWPALETTE, 0, 0);
      SendMessageA(main, WM_PALETTECHANGED, 0, 0);
      SendMessageA(main, WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
      SendMessageA(main, WM_TIMER, 1, 0);
      ControlDlgProc(nullptr, WM_COMMAND, MAKEWPARAM(IDC_REDRAW, BN_CLICKED), 0);
    });
    SnapAt(1550, "box still up");
  });
  // The process ended by exit(1) inside the run.
  // One error box, status 1, and nothing drawn, ever.
  ExpectErrorExit(out, c.message);
  EXPECT_FALSE(out.runFinished);
  ASSERT_EQ(out.boxes.size(), 1u);
  EXPECT_TRUE(out.boxes[0].ownedByMainWindow);
  EXPECT_EQ(out.boxes[0].timeMs, 0);
  for (const char* label : {"box up", "box still up"}) {
    SCOPED_TRACE(label);
    const Snapshot* s = out.Find(label);
    ASSERT_NE(s, nullptr) << "the box was not up";
    EXPECT_EQ(s->frameIndex, 0);
    EXPECT_EQ(s->mainSwaps, 0);
    EXPECT_FALSE(s->haveContext);
    EXPECT_FALSE(s->panelShown);
  }
  EXPECT_TRUE(out.faults.empty());
}

INSTANTIATE_TEST_SUITE_P(
    ProgramEnd, FailureExit,
    testing::Values(FailureCase{"ChoosePixelFormat", true, false, false, "ChoosePixelFormat failed\n"},
                    FailureCase{"SetPixelFormat", false, true, false, "SetPixelFormat failed"},
                    FailureCase{"CreateContext", false, false, true, "wglCreateContext failed"}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

// A window class of the same name already registered by this module: the
// program says so and ends, instead of running on with no window.
TEST(ProgramEnd, WindowClassNotRegistered) {
  RunOptions options;
  options.config = SmallScreen();
  options.entry = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OpenGL";
    if (RegisterClassA(&wc) == 0) Fault("the test could not register its class");
    static char commandLine[1] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
  };
  ProgramOutcome out = RunProgram(options, [] {});
  ExpectErrorExit(out, "RegisterClass failed");
  EXPECT_TRUE(out.faults.empty());
}

// After the teardown the context is gone: the procedures, called directly
// with the messages that draw, draw nothing.
TEST(ProgramEnd, NothingDrawsAfterTheTeardown) {
  static HWND mainWindow = nullptr;
  RunOptions options;
  options.config = SmallScreen();
  options.config.screenDepth = 8;
  options.entry = [] {
    static char commandLine[1] = "";
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
    Snap("after WinMain");
    MainWndProc(mainWindow, WM_TIMER, 1, 0);
    MainWndProc(mainWindow, WM_PAINT, 0, 0);
    MainWndProc(mainWindow, WM_QUERYNEWPALETTE, 0, 0);
    MainWndProc(mainWindow, WM_PALETTECHANGED, 0, 0);
    MainWndProc(mainWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
    ControlDlgProc(nullptr, WM_COMMAND, MAKEWPARAM(IDC_REDRAW, BN_CLICKED), 0);
    Snap("after the messages");
    return result;
  };
  ProgramOutcome out = RunProgram(options, [] {
    headless::At(1050, [] {
      mainWindow = MainWindow();
      Perform(Do::kEscape);
    });
  });
  ExpectCleanReturn(out);
  const Snapshot* before = out.Find("after WinMain");
  const Snapshot* after = out.Find("after the messages");
  ASSERT_TRUE(before && after);
  EXPECT_FALSE(before->haveContext);
  EXPECT_EQ(after->mainSwaps, before->mainSwaps);
  EXPECT_EQ(after->frameIndex, before->frameIndex);
  EXPECT_EQ(after->paused, before->paused);
}

}  // namespace
