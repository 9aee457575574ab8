// Paints and palette messages draw a frame whatever the clock is doing:
// while playing, paused, held by the closure test, and after the end, where
// the last frame is drawn again and nothing reads past the orbit tables.
//
// On a palette screen the window asks for the palette when it is first
// activated, as it is shown: that draws a frame (from entry 0) just before
// the initial paint (from entry 1), so the playback runs one frame ahead of
// a true-colour screen's.
#include <gtest/gtest.h>

#include "tests/app/scenario.h"

namespace {

using namespace app_test;

// An 8-bit screen: the program builds a palette and answers palette messages.
headless::Config PaletteScreen() {
  headless::Config config = SmallScreen();
  config.screenDepth = 8;
  return config;
}

struct RedrawCase {
  const char* name;
  headless::Config config;
  std::vector<Step> steps;
};

void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }

class RedrawScenario : public testing::TestWithParam<RedrawCase> {};

TEST_P(RedrawScenario, StateAfterEachStep) {
  const std::vector<Step>& steps = GetParam().steps;
  const int64_t last = steps.back().atMs;
  ProgramOutcome out = RunProgram(GetParam().config, [&] {
    ScheduleSteps(steps);
    headless::At(last + 20, [] { Perform(Do::kEscape); });
  });
  ExpectSteps(out, steps);
  ExpectCleanReturn(out);
}

INSTANTIATE_TEST_SUITE_P(
    PaintAndPalette, RedrawScenario,
    testing::Values(
        RedrawCase{"Playing",
                   PaletteScreen(),
                   {
                       {1050, Do::kNothing, 12, 0, 12},
                       {1060, Do::kPaint, 13, 0, 13},
                       {1070, Do::kPaletteFocus, 14, 0, 14},
                       {1080, Do::kPaletteElsewhere, 15, 0, 15},
                       // A change the window caused itself is not answered.
                       {1090, Do::kOwnPaletteChange, 15, 0, 15},
                       {1150, Do::kNothing, 16, 0, 16},
                   }},
        RedrawCase{"Paused",
                   PaletteScreen(),
                   {
                       {1050, Do::kPause, 12, 1, 12},
                       {1060, Do::kPaint, 13, 1, 13},
                       {1070, Do::kPaletteFocus, 14, 1, 14},
                       {1080, Do::kPaletteElsewhere, 15, 1, 15},
                       {1550, Do::kNothing, 15, 1, 15},
                       {1560, Do::kPause, 15, 0, 15},
                       {1650, Do::kNothing, 16, 0, 16},
                   }},
        RedrawCase{"Ended",
                   PaletteScreen(),
                   {
                       {60050, Do::kNothing, 599, 1, 599},
                       // The last frame again; frameIndex stays at 599.
                       {60060, Do::kPaint, 599, 1, 600},
                       {60070, Do::kPaletteFocus, 599, 1, 601},
                       {60080, Do::kPaletteElsewhere, 599, 1, 602},
                       {60090, Do::kPaint, 599, 1, 603},
                       // Resumed: the next tick ends the playback again.
                       {60150, Do::kPause, 599, 0, 603},
                       {60250, Do::kNothing, 599, 1, 603},
                   }},
        RedrawCase{"HeldByTheClosureTest",
                   PaletteScreen(),
                   {
                       {50, Do::kCircleOrbit, 2, 0, 2},
                       // The frame from 149 sets 150 at 14800; the tick at
                       // 14900 finds the body back at its start and holds.
                       {14850, Do::kNothing, 150, 0, 150},
                       {14950, Do::kNothing, 150, 0, 150},
                       {15550, Do::kNothing, 150, 0, 150},
                       // A paint moves the playback on past the hold.
                       {15560, Do::kPaint, 151, 0, 151},
                       {15650, Do::kNothing, 152, 0, 152},
                       // Held again at 300, the next entry that closes.
                       {30450, Do::kNothing, 300, 0, 300},
                       {30950, Do::kNothing, 300, 0, 300},
                       // Pausing and resuming while held leaves it held.
                       {31050, Do::kPause, 300, 1, 300},
                       {31150, Do::kNothing, 300, 1, 300},
                       {31160, Do::kPause, 300, 0, 300},
                       {31250, Do::kNothing, 300, 0, 300},
                       // A palette message moves it on, too.
                       {31260, Do::kPaletteFocus, 301, 0, 301},
                       {31350, Do::kNothing, 302, 0, 302},
                   }},
        RedrawCase{"TrueColourScreenHasNoPalette",
                   SmallScreen(),
                   {
                       {1050, Do::kNothing, 11, 0, 11},
                       // Without a palette both messages get the default
                       // handling and draw nothing.
                       {1060, Do::kQueryPaletteDirect, 11, 0, 11},
                       {1070, Do::kOwnPaletteChange, 11, 0, 11},
                       {1080, Do::kPaint, 12, 0, 12},
                   }}),
    [](const testing::TestParamInfo<RedrawCase>& param) { return std::string(param.param.name); });

// After the end, every further frame is the last frame again, bit for bit:
// the trace to entry 598 and the body at 599, never an entry past the tables.
TEST(PaintAndPalette, FramesAfterTheEndRepeatTheLastFrame) {
  ProgramOutcome out = RunProgram(PaletteScreen(), [] {
    headless::At(60050, [] { Perform(Do::kPaint); });
    headless::At(60060, [] { Perform(Do::kPaletteFocus); });
    headless::At(60070, [] { Perform(Do::kPaletteElsewhere); });
    headless::At(60100, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(out);
  ASSERT_EQ(out.swaps.size(), 602u);
  const SwapRecord& last = out.swaps[598];
  EXPECT_EQ(last.frameIndex, 599);
  EXPECT_NE(last.hash, out.swaps[597].hash);
  for (size_t i = 599; i < out.swaps.size(); ++i) {
    EXPECT_EQ(out.swaps[i].frameIndex, 599);
    EXPECT_EQ(out.swaps[i].hash, last.hash) << "frame " << i;
  }
}

// A paint draws the same picture a tick would have drawn from the same entry.
TEST(PaintAndPalette, PaintedFrameEqualsTheTickFrame) {
  ProgramOutcome ticks = RunProgram(SmallScreen(), [] { headless::StopAfterSwaps(12); });
  ProgramOutcome painted = RunProgram(SmallScreen(), [] {
    headless::At(1050, [] { Perform(Do::kPaint); });
    headless::StopAfterSwaps(12);
  });
  ExpectNoFaults(ticks);
  ExpectNoFaults(painted);
  ASSERT_EQ(ticks.swaps.size(), 12u);
  ASSERT_EQ(painted.swaps.size(), 12u);
  EXPECT_EQ(painted.swaps[11].timeMs, 1050);
  EXPECT_EQ(painted.swaps[11].frameIndex, 12);
  EXPECT_EQ(painted.swaps[11].hash, ticks.swaps[11].hash);
}

}  // namespace
