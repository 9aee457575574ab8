// The main window: square, 0.8 of the screen height (truncated) on both
// sides, at (10, 20), and back at that size after any sizing.
#include <gtest/gtest.h>

#include "tests/app/scenario.h"

namespace {

using namespace app_test;

struct ScreenCase {
  int width, height;
  int side;  // the window's outer width and height
};

void ExpectSize(const RECT& r, int side) {
  EXPECT_EQ(r.right - r.left, side);
  EXPECT_EQ(r.bottom - r.top, side);
}

class WindowSize : public testing::TestWithParam<ScreenCase> {};

TEST_P(WindowSize, OuterSizeFromTheScreenHeight) {
  const ScreenCase c = GetParam();
  headless::Config config;
  config.screenWidth = c.width;
  config.screenHeight = c.height;
  ProgramOutcome out = RunProgram(config, [] {
    SnapAt(50, "shown");
    headless::At(60, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(out);
  const Snapshot* s = out.Find("shown");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mainRect.left, 10);
  EXPECT_EQ(s->mainRect.top, 20);
  ExpectSize(s->mainRect, c.side);
  // The client area lies inside the frame, smaller by the frame and the
  // caption: a little wider than it is tall.
  const int clientWidth = s->mainClient.right - s->mainClient.left;
  const int clientHeight = s->mainClient.bottom - s->mainClient.top;
  EXPECT_LT(clientWidth, c.side);
  EXPECT_GT(clientWidth, clientHeight);
  // The first frame fills the client area.
  ASSERT_FALSE(out.swaps.empty());
  EXPECT_EQ(out.swaps.front().width, clientWidth);
  EXPECT_EQ(out.swaps.front().height, clientHeight);
  EXPECT_TRUE(s->mainShown);
  EXPECT_TRUE(s->panelShown);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowSize,
                         testing::Values(ScreenCase{1024, 768, 614},    // 614.4 truncated
                                         ScreenCase{1280, 1024, 819},   // 819.2
                                         ScreenCase{1920, 1080, 864},
                                         ScreenCase{3840, 1080, 864},   // wide: the width is not used
                                         ScreenCase{320, 256, 204}),    // 204.8
                         [](const testing::TestParamInfo<ScreenCase>& param) {
                           return std::to_string(param.param.width) + "x" +
                                  std::to_string(param.param.height);
                         });

// Started with a maximising show command, the window still ends up at its
// fixed size, where the maximising put it (the screen's corner, the frame
// just off the screen).
TEST(WindowSize, MaximisedStartEndsAtTheFixedSize) {
  headless::Config config = SmallScreen();
  config.startupShowCommand = SW_SHOWMAXIMIZED;
  ProgramOutcome out = RunProgram(config, [] {
    SnapAt(50, "shown");
    headless::At(60, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(out);
  const Snapshot* s = out.Find("shown");
  ASSERT_NE(s, nullptr);
  ExpectSize(s->mainRect, 204);
  EXPECT_LE(s->mainRect.left, 0);
  EXPECT_LE(s->mainRect.top, 0);
  EXPECT_EQ(s->frameIndex, s->mainSwaps);
  EXPECT_GE(s->mainSwaps, 1);
  // Every frame was presented at the fixed client size.
  for (const SwapRecord& r : out.swaps) {
    EXPECT_EQ(r.width, s->mainClient.right - s->mainClient.left);
    EXPECT_EQ(r.height, s->mainClient.bottom - s->mainClient.top);
  }
}

// Dragging the frame to another size or maximising is undone at once: the
// window keeps its present position (for a maximised one, where maximising
// put it) and its fixed size; the paint that follows draws one more frame.
TEST(WindowSize, SizeChangesAreUndone) {
  const std::vector<Step> steps = {
      {1050, Do::kNothing, 11, 0, 11},
      {1060, Do::kDragFrame, 12, 0, 12},
      {1150, Do::kNothing, 13, 0, 13},
      {1160, Do::kMaximise, 14, 0, 14},
      {1250, Do::kNothing, 15, 0, 15},
      {1260, Do::kDragFrame, 16, 0, 16},
  };
  ProgramOutcome out = RunProgram(SmallScreen(), [&] {
    ScheduleSteps(steps);
    headless::At(1300, [] { headless::DragTo(MainWindow(), 40, 60); });
    headless::At(1310, [] { Perform(Do::kDragFrame); });
    SnapAt(1311, "moved and dragged");
    headless::At(1400, [] { Perform(Do::kEscape); });
  });
  ExpectSteps(out, steps);
  ExpectCleanReturn(out);
  auto at = [&](size_t step) { return out.Find(StepLabel(step))->mainRect; };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(StepLabel(i));
    ExpectSize(at(i), 204);
  }
  EXPECT_EQ(at(1).left, 10);
  EXPECT_EQ(at(1).top, 20);
  EXPECT_EQ(at(5).left, at(3).left);
  EXPECT_EQ(at(5).top, at(3).top);
  const Snapshot* moved = out.Find("moved and dragged");
  ASSERT_NE(moved, nullptr);
  ExpectSize(moved->mainRect, 204);
  EXPECT_EQ(moved->mainRect.left, 40);
  EXPECT_EQ(moved->mainRect.top, 60);
}

// The size is put back with the window brought to the top and activated: a
// frame dragged to another size while the panel was the active window leaves
// the main window active once its size is restored.
TEST(WindowSize, TheSizeRestoreActivatesTheMainWindow) {
  ProgramOutcome out = RunProgram(SmallScreen(), [] {
    headless::At(1050, [] { headless::ActivateWindow(Panel()); });
    SnapAt(1051, "panel active");
    headless::At(1060, [] { Perform(Do::kDragFrame); });
    SnapAt(1061, "size restored");
    headless::At(1100, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(out);
  const Snapshot* before = out.Find("panel active");
  const Snapshot* after = out.Find("size restored");
  ASSERT_TRUE(before != nullptr && after != nullptr);
  EXPECT_FALSE(before->mainActive);
  EXPECT_TRUE(after->mainActive);
  ExpectSize(after->mainRect, 204);
}

}  // namespace
