// The program started and left alone: the first frame at the initial paint,
// one frame per tick, 599 in all, then the end rule stops the clock and the
// program waits for the user without drawing and without spinning.
#include <gtest/gtest.h>

#include "tests/app/scenario.h"

namespace {

using namespace app_test;

TEST(UndisturbedRun, PlaysEveryEntryOnceAndStopsAtTheEndOfTheTables) {
  const std::vector<Step> steps = {
      // The initial paint has drawn the first frame before any tick.
      {50, Do::kNothing, 1, 0, 1},
      {150, Do::kNothing, 2, 0, 2},
      {10050, Do::kNothing, 101, 0, 101},
      // The tick at 59800 draws the frame from 598, showing the last entry.
      {59850, Do::kNothing, 599, 0, 599},
      // The tick at 59900 finds 599: it sets paused and draws nothing.
      {59950, Do::kNothing, 599, 1, 599},
      {69950, Do::kNothing, 599, 1, 599},
  };
  ProgramOutcome out = RunProgram(SmallScreen(), [&] {
    ScheduleSteps(steps);
    headless::At(70000, [] { Perform(Do::kEscape); });
  });
  ExpectSteps(out, steps);
  ExpectCleanReturn(out);

  // Frames at 0, 100, ..., 59800, each advancing frameIndex by one, all in
  // the main window.
  ASSERT_EQ(out.swaps.size(), 599u);
  for (size_t i = 0; i < out.swaps.size(); ++i) {
    EXPECT_TRUE(out.swaps[i].mainWindow);
    EXPECT_EQ(out.swaps[i].timeMs, static_cast<int64_t>(i) * 100) << "frame " << i;
    EXPECT_EQ(out.swaps[i].frameIndex, static_cast<int>(i) + 1) << "frame " << i;
    EXPECT_TRUE(out.swaps[i].contextCurrent);
  }

  // Waiting without spinning: one wait for each of the 700 ticks of the 70 s
  // and for the few scripted moments, nothing more.
  EXPECT_EQ(out.endMs, 70000);
  EXPECT_GE(out.waits, 700);
  EXPECT_LE(out.waits, 700 + 2 * static_cast<int>(steps.size()) + 2);
}

// Each frame shows something new: the trace grows by a point and the body moves.
TEST(UndisturbedRun, ConsecutiveFramesDiffer) {
  ProgramOutcome out = RunProgram(SmallScreen(), [] {
    headless::StopAfterSwaps(40);
  });
  ExpectNoFaults(out);
  ASSERT_EQ(out.swaps.size(), 40u);
  EXPECT_EQ(out.reason, headless::EndReason::kSwapLimit);
  for (size_t i = 1; i < out.swaps.size(); ++i) {
    EXPECT_NE(out.swaps[i].hash, out.swaps[i - 1].hash) << "frame " << i;
  }
}

}  // namespace
