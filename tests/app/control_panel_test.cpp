// The control panel worked by a user: restart, pause and resume, the hidden
// zoom and pan commands, closing it, and clicks over the hidden buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "resources/resource_ids.h"
#include "tests/app/scenario.h"

namespace {

using namespace app_test;

struct PanelCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class PanelScenario : public testing::TestWithParam<PanelCase> {};

TEST_P(PanelScenario, StateAfterEachStep) {
  const std::vector<Step>& steps = GetParam().steps;
  const int64_t last = steps.back().atMs;
  ProgramOutcome out = RunProgram(SmallScreen(), [&] {
    ScheduleSteps(steps);
    headless::At(last + 20, [] { Perform(Do::kEscape); });
  });
  ExpectSteps(out, steps);
  ExpectCleanReturn(out);
}

INSTANTIATE_TEST_SUITE_P(
    ControlPanel, PanelScenario,
    testing::Values(
        PanelCase{"RedrawWhilePlaying",
                  {
                      {1050, Do::kNothing, 11, 0, 11},
                      // Restarts at once: the frame from entry 0.
                      {1060, Do::kRedraw, 1, 0, 12},
                      // The next tick goes on from entry 1.
                      {1150, Do::kNothing, 2, 0, 13},
                      {1250, Do::kNothing, 3, 0, 14},
                  }},
        PanelCase{"PauseTwiceLeavesThePlaybackAsItWas",
                  {
                      {1050, Do::kPause, 11, 1, 11},
                      // Paused: the ticks draw nothing.
                      {1550, Do::kNothing, 11, 1, 11},
                      {1650, Do::kPause, 11, 0, 11},
                      {1750, Do::kNothing, 12, 0, 12},
                  }},
        PanelCase{"RedrawWhilePausedStaysPaused",
                  {
                      {1050, Do::kPause, 11, 1, 11},
                      {1250, Do::kRedraw, 1, 1, 12},
                      {1550, Do::kNothing, 1, 1, 12},
                      // Resumed, the playback goes on from entry 1.
                      {1650, Do::kPause, 1, 0, 12},
                      {1750, Do::kNothing, 2, 0, 13},
                  }},
        PanelCase{"AfterTheEnd",
                  {
                      {60050, Do::kNothing, 599, 1, 599},
                      // Resuming alone does not play on: the next tick finds
                      // 599 and sets paused again, drawing nothing.
                      {60150, Do::kPause, 599, 0, 599},
                      {60250, Do::kNothing, 599, 1, 599},
                      // REDRAW draws the frame from entry 0 and stays paused.
                      {60350, Do::kRedraw, 1, 1, 600},
                      {60650, Do::kNothing, 1, 1, 600},
                      // Resumed after REDRAW, it plays from entry 1.
                      {60750, Do::kPause, 1, 0, 600},
                      {60850, Do::kNothing, 2, 0, 601},
                      {60950, Do::kNothing, 3, 0, 602},
                  }},
        PanelCase{"UnknownCommandDoesNothing",
                  {
                      {1050, Do::kUnknownCommand, 11, 0, 11},
                      {1150, Do::kNothing, 12, 0, 12},
                  }},
        PanelCase{"KeysInThePanelDoNothing",
                  {
                      // No dialog keyboard interface: Esc does not close the
                      // panel, Enter does not press the default REDRAW button.
                      {1050, Do::kPanelEscape, 11, 0, 11},
                      {1150, Do::kPanelEnter, 12, 0, 12},
                      {1250, Do::kPanelTab, 13, 0, 13},
                      {1350, Do::kPanelEnter, 14, 0, 14},
                  }}),
    [](const testing::TestParamInfo<PanelCase>& param) { return std::string(param.param.name); });

// The keys typed into the panel leave it on the screen.
TEST(ControlPanel, KeysLeaveThePanelShown) {
  ProgramOutcome out = RunProgram(SmallScreen(), [] {
    headless::At(1050, [] { Perform(Do::kPanelEscape); });
    SnapAt(1060, "after Esc");
    headless::At(1100, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(out);
  const Snapshot* s = out.Find("after Esc");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->panelShown);
  EXPECT_TRUE(s->mainShown);
}

// The close box hides the panel for the rest of the run; the main window
// plays on, and Esc in it still ends the program.
TEST(ControlPanel, ClosingItHidesItAndThePlaybackGoesOn) {
  const std::vector<Step> steps = {
      {1050, Do::kNothing, 11, 0, 11},
      // The panel lay over the main window: the part it uncovers is painted,
      // which draws one more frame.
      {1060, Do::kClosePanel, 12, 0, 12},
      {2050, Do::kNothing, 22, 0, 22},
  };
  ProgramOutcome out = RunProgram(SmallScreen(), [&] {
    ScheduleSteps(steps);
    headless::At(2100, [] { Perform(Do::kEscape); });
  });
  ExpectSteps(out, steps);
  ExpectCleanReturn(out);
  ASSERT_EQ(out.snapshots.size(), 3u);
  EXPECT_TRUE(out.snapshots[0].panelShown);
  EXPECT_FALSE(out.snapshots[1].panelShown);
  EXPECT_FALSE(out.snapshots[2].panelShown);
  EXPECT_TRUE(out.snapshots[2].mainShown);
}

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Four "zoom +" from 0.8 leave 2^-25, not 0 (0.2 is not exact in single
// precision); a fifth makes it negative. Eight "trasla -" from 1.2 leave
// 2^-23; a ninth makes it negative. None of them draws: the new view shows
// in the next frame.
TEST(ControlPanel, ZoomAndPanStepsInSinglePrecision) {
  std::vector<Step> steps = {{1050, Do::kPause, 11, 1, 11}};
  int64_t t = 1060;
  for (int i = 0; i < 5; ++i) steps.push_back({t += 10, Do::kZoomIn, 11, 1, 11});
  for (int i = 0; i < 9; ++i) steps.push_back({t += 10, Do::kPanLess, 11, 1, 11});
  for (int i = 0; i < 5; ++i) steps.push_back({t += 10, Do::kZoomOut, 11, 1, 11});
  for (int i = 0; i < 9; ++i) steps.push_back({t += 10, Do::kPanMore, 11, 1, 11});
  ProgramOutcome out = RunProgram(SmallScreen(), [&] {
    ScheduleSteps(steps);
    headless::At(t + 20, [] { Perform(Do::kEscape); });
  });
  ExpectSteps(out, steps);
  ExpectCleanReturn(out);

  auto at = [&](size_t step) { return *out.Find(StepLabel(step)); };
  EXPECT_EQ(at(0).zoom, 0.8f);
  EXPECT_EQ(at(0).pan, 1.2f);
  EXPECT_EQ(at(4).zoom, std::ldexp(1.0f, -25));
  EXPECT_EQ(Bits(at(4).zoom), 0x33000000u);
  EXPECT_LT(at(5).zoom, 0.0f);
  EXPECT_NEAR(at(5).zoom, -0.2f, 1e-6f);
  EXPECT_EQ(at(5).pan, 1.2f);
  EXPECT_EQ(at(13).pan, std::ldexp(1.0f, -23));
  EXPECT_EQ(Bits(at(13).pan), 0x34000000u);
  EXPECT_LT(at(14).pan, 0.0f);
  EXPECT_NEAR(at(14).pan, -0.15f, 1e-6f);
  EXPECT_EQ(at(14).zoom, at(5).zoom);
  // Back up by as many steps: each sum rounds on its own, so the way back
  // need not end at the start; it ends near it.
  EXPECT_NEAR(at(19).zoom, 0.8f, 1e-6f);
  EXPECT_NEAR(at(28).pan, 1.2f, 1e-6f);
  // Not a single frame for any of them: the picture is the one from before.
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_EQ(at(i).lastFrameHash, at(0).lastFrameHash);
}

// The new view shows only in the next frame: the same frame (from entry 0)
// drawn before and after a zoom step differs only through the zoom.
TEST(ControlPanel, ViewChangeShowsInTheNextFrame) {
  ProgramOutcome out = RunProgram(SmallScreen(), [] {
    headless::At(1050, [] { Perform(Do::kPause); });
    headless::At(1150, [] { Perform(Do::kRedraw); });
    SnapAt(1160, "redraw before");
    headless::At(1250, [] { Perform(Do::kZoomIn); });
    SnapAt(1260, "zoomed");
    headless::At(1350, [] { Perform(Do::kRedraw); });
    SnapAt(1360, "redraw after zoom");
    headless::At(1450, [] { Perform(Do::kZoomOut); });
    headless::At(1460, [] { Perform(Do::kPanMore); });
    headless::At(1550, [] { Perform(Do::kRedraw); });
    SnapAt(1560, "redraw after pan");
    headless::At(1600, [] { Perform(Do::kEscape); });
  });
  ExpectCleanReturn(out);
  const Snapshot* before = out.Find("redraw before");
  const Snapshot* zoomed = out.Find("zoomed");
  const Snapshot* afterZoom = out.Find("redraw after zoom");
  const Snapshot* afterPan = out.Find("redraw after pan");
  ASSERT_TRUE(before && zoomed && afterZoom && afterPan);
  // REDRAW with the view of the start shows exactly the first frame again.
  EXPECT_EQ(before->lastFrameHash, out.swaps.front().hash);
  EXPECT_EQ(zoomed->mainSwaps, before->mainSwaps);
  EXPECT_EQ(zoomed->lastFrameHash, before->lastFrameHash);
  EXPECT_EQ(afterZoom->mainSwaps, before->mainSwaps + 1);
  EXPECT_NE(afterZoom->lastFrameHash, before->lastFrameHash);
  EXPECT_NE(afterPan->lastFrameHash, afterZoom->lastFrameHash);
  EXPECT_NE(afterPan->lastFrameHash, before->lastFrameHash);
}

// Which visible button a point of the panel lies on.
enum class Under { kRedrawButton, kPauseButton, kNothing };

bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Hidden, the zoom and pan buttons take no clicks: a click inside one of
// their rectangles reaches the visible button under it, or nothing.
TEST(ControlPanel, ClicksOverHiddenButtonsReachOnlyVisibleOnes) {
  ProgramOutcome out = RunProgram(SmallScreen(), [] {
    headless::At(1050, [] { Perform(Do::kPause); });
    // Plan the clicks once the panel exists: a grid over every hidden button.
    // Each click's state is recorded just before and just after it, under a
    // label that says which visible button lies under the point.
    headless::At(1060, [] {
      HWND panel = Panel();
      const RECT redraw = headless::WindowRect(GetDlgItem(panel, IDC_REDRAW));
      const RECT pause = headless::WindowRect(GetDlgItem(panel, IDC_PAUSE));
      int64_t t = 1105;  // 10 ms apart, never on a tick
      for (int id : {IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_PAN_MORE, IDC_PAN_LESS}) {
        const RECT r = headless::WindowRect(GetDlgItem(panel, id));
        if (r.right <= r.left || r.bottom <= r.top) Fault("a hidden button without a rectangle");
        for (int y = r.top; y < r.bottom; y += 3) {
          for (int x = r.left; x < r.right; x += 4) {
            const Under under = Inside(redraw, x, y)  ? Under::kRedrawButton
                                : Inside(pause, x, y) ? Under::kPauseButton
                                                      : Under::kNothing;
            const std::string name = std::to_string(t);
            SnapAt(t - 1, "before " + name);
            headless::At(t, [x, y] { headless::ClickAt(x, y); });
            SnapAt(t + 1, "after " + name + " " + std::to_string(static_cast<int>(under)));
            t += 10;
          }
        }
      }
      headless::At(t + 10, [] { Perform(Do::kEscape); });
    });
  });
  ExpectCleanReturn(out);

  int counts[3] = {0, 0, 0};
  const Snapshot* before = nullptr;
  for (const Snapshot& s : out.snapshots) {
    if (s.label.rfind("before ", 0) == 0) {
      before = &s;
      continue;
    }
    ASSERT_NE(before, nullptr);
    const Under under = static_cast<Under>(std::stoi(s.label.substr(s.label.rfind(' ') + 1)));
    SCOPED_TRACE(s.label);
    ++counts[static_cast<int>(under)];
    // Never a hidden button's command.
    EXPECT_EQ(s.zoom, 0.8f);
    EXPECT_EQ(s.pan, 1.2f);
    switch (under) {
      case Under::kRedrawButton:  // restarted, pause unchanged
        EXPECT_EQ(s.frameIndex, 1);
        EXPECT_EQ(s.paused, before->paused);
        EXPECT_EQ(s.mainSwaps, before->mainSwaps + 1);
        break;
      case Under::kPauseButton:  // toggled, nothing drawn
        EXPECT_EQ(s.frameIndex, before->frameIndex);
        EXPECT_NE(s.paused, before->paused);
        EXPECT_EQ(s.mainSwaps, before->mainSwaps);
        break;
      case Under::kNothing:
        EXPECT_EQ(s.frameIndex, before->frameIndex);
        EXPECT_EQ(s.paused, before->paused);
        EXPECT_EQ(s.mainSwaps, before->mainSwaps);
        break;
    }
    before = nullptr;
  }
  // The grid covers parts of both visible buttons and the gap between them.
  EXPECT_GT(counts[static_cast<int>(Under::kRedrawButton)], 0);
  EXPECT_GT(counts[static_cast<int>(Under::kPauseButton)], 0);
  EXPECT_GT(counts[static_cast<int>(Under::kNothing)], 0);
}

}  // namespace
