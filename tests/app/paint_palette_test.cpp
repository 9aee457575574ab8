// Paints and palette messages draw a frame whatever the clock is doing:
// while playing, paused, held by the closure test, and after the end, where
// the last frame is drawn again and nothing reads past the orbit tables.
//
// On a palette screen the window asks for the palette when it is first
// activated, as it is shown: that draws a frame (from entry 0) just before
// the initial paint (from entry 1), so the playback runs one frame ahead of
// a true-colour screen's.
#include <gtest/gtest.h>

#include "render/frame.h"
#include "render/surface.h"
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

// The main window's class has a private device context: GetDC gives the very
// context the program set up, with the program's palette still selected in
// it, however the window was painted, activated, minimised or sized since.
TEST(PaintAndPalette, ThePrivateDeviceContextKeepsThePaletteSelected) {
  auto check = [](const std::string& when) {
    HWND main = MainWindow();
    HDC dc = GetDC(main);
    SnapValue(when + ": GetDC gives hDC", dc == hDC && dc != nullptr);
    // Selecting the palette again answers with the one that was selected.
    const HPALETTE selected = SelectPalette(dc, hPalette, FALSE);
    SnapValue(when + ": palette selected", selected != nullptr && selected == hPalette);
    ReleaseDC(main, dc);
  };
  ProgramOutcome out = RunProgram(PaletteScreen(), [&] {
    headless::At(250, [=] { check("started"); });
    headless::At(1050, [] { Perform(Do::kPaint); });
    headless::At(1060, [] { headless::ActivateWindow(Panel()); });
    headless::At(1070, [] { Perform(Do::kPaletteFocus); });
    headless::At(1080, [] { Perform(Do::kPaletteElsewhere); });
    headless::At(1090, [] { headless::FrameButton(MainWindow(), SC_MINIMIZE); });
    headless::At(1150, [] { headless::FrameButton(MainWindow(), SC_RESTORE); });
    headless::At(1160, [] { Perform(Do::kDragFrame); });
    headless::At(1250, [=] { check("later"); });
    headless::At(1300, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(out);
  for (const char* label : {"started: GetDC gives hDC", "started: palette selected", "later: GetDC gives hDC",
                            "later: palette selected"}) {
    const Snapshot* s = out.Find(label);
    ASSERT_NE(s, nullptr) << label;
    EXPECT_EQ(s->value, 1) << label;
  }
}

// What the main window answers to the palette messages: WM_QUERYNEWPALETTE is
// TRUE only when it realised its palette and redrew, which takes a palette and
// a rendering context; otherwise both get the default answers.
struct PaletteReplyCase {
  const char* name;
  headless::Config config;
  LRESULT queryNewPalette;
  bool drawsOnQuery;  // a frame is drawn in answer
};

void PrintTo(const PaletteReplyCase& c, std::ostream* os) { *os << c.name; }

class PaletteReplies : public testing::TestWithParam<PaletteReplyCase> {};

headless::Config WithoutAContext() {
  headless::Config config = PaletteScreen();
  config.failCreateContext = true;  // the error box stays open for 500 ms
  return config;
}

TEST_P(PaletteReplies, AnswersAsTheProgramCan) {
  const PaletteReplyCase& c = GetParam();
  ProgramOutcome out = RunProgram(c.config, [] {
    headless::At(250, [] {
      HWND main = MainWindow();
      const int before = headless::SwapCount(main);
      SnapValue("query new palette", static_cast<long>(SendMessageA(main, WM_QUERYNEWPALETTE, 0, 0)));
      SnapValue("frames drawn", headless::SwapCount(main) - before);
      const int beforeChange = headless::SwapCount(main);
      // Another client's palette change.
      SnapValue("palette changed", static_cast<long>(SendMessageA(
                                       main, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(GetDesktopWindow()), 0)));
      SnapValue("frames drawn on change", headless::SwapCount(main) - beforeChange);
      SnapValue("have palette", hPalette != nullptr);
    });
    headless::At(300, [] { Perform(Do::kEscape); });
  });
  const Snapshot* reply = out.Find("query new palette");
  const Snapshot* drawn = out.Find("frames drawn");
  const Snapshot* changed = out.Find("palette changed");
  const Snapshot* drawnOnChange = out.Find("frames drawn on change");
  ASSERT_TRUE(reply != nullptr && drawn != nullptr && changed != nullptr && drawnOnChange != nullptr);
  EXPECT_EQ(reply->value, c.queryNewPalette);
  EXPECT_EQ(drawn->value, c.drawsOnQuery ? 1 : 0);
  EXPECT_EQ(changed->value, 0);
  EXPECT_EQ(drawnOnChange->value, c.drawsOnQuery ? 1 : 0);
  if (c.config.failCreateContext) {
    EXPECT_EQ(out.Find("have palette")->value, 1);  // a palette, but no context
    ExpectErrorExit(out, "wglCreateContext failed");
  } else {
    ExpectCleanReturn(out);
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, PaletteReplies,
                         testing::Values(PaletteReplyCase{"PaletteAndContext", PaletteScreen(), TRUE, true},
                                         PaletteReplyCase{"TrueColourScreen", SmallScreen(), FALSE, false},
                                         PaletteReplyCase{"PaletteWithoutContext", WithoutAContext(), FALSE,
                                                          false}),
                         [](const testing::TestParamInfo<PaletteReplyCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
