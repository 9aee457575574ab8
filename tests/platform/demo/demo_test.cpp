// The demo program, unchanged, on the headless back-end: its panel works, Esc
// ends it with status 0, and every run gives the same frames.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "tests/platform/demo/demo_program.h"

namespace {

struct DemoRun {
  headless::RunResult result;
  std::vector<headless::Frame> frames;  // the main window's
  HWND main = nullptr;
  HWND panel = nullptr;
  int stepAtPause = -1, stepAtResume = -1;
};

DemoRun RunDemo(const headless::Config& config = headless::Config()) {
  DemoRun run;
  headless::Reset(config);
  // The first frame (the paint after showing) comes before any script runs.
  headless::OnSwap([&](const headless::Frame& f) {
    if (run.main == nullptr) run.main = f.window;
    if (f.window == run.main) run.frames.push_back(f);
  });
  headless::When([&] { return headless::FindWindowByTitle("Panel") != nullptr; }, [&] {
    run.main = headless::FindWindowByClass("DemoGL");
    run.panel = headless::FindWindowByTitle("Panel");
  });
  headless::At(400, [&] {
    headless::ClickControl(run.panel, kDemoPause);
    run.stepAtPause = demoStep;
  });
  headless::At(800, [&] {
    run.stepAtResume = demoStep;
    headless::ClickControl(run.panel, kDemoPause);
  });
  headless::At(1000, [&] { headless::ClickControl(run.panel, kDemoRestart); });
  headless::At(1500, [&] { headless::TypeChar(27, run.main); });
  run.result = headless::RunWinMain(WinMain);
  return run;
}

TEST(Demo, RunsToEscAndExitsWithZero) {
  DemoRun run = RunDemo();
  ASSERT_EQ(run.result.reason, headless::EndReason::kReturned) << run.result.message;
  EXPECT_EQ(run.result.exitCode, 0);
  EXPECT_EQ(run.result.timeMs, 1500);
  EXPECT_FALSE(IsWindow(run.main));
  EXPECT_FALSE(IsWindow(run.panel));
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.frames.front().timeMs, 0);  // the first paint
  EXPECT_EQ(run.frames.front().width, 320 - 8);
  EXPECT_EQ(run.frames.front().height, 260 - 8 - 19);
  // Paused from 400 to 800: no frame in between, and no step lost or gained.
  for (const headless::Frame& f : run.frames) {
    EXPECT_FALSE(f.timeMs > 400 && f.timeMs < 800) << f.timeMs;
  }
  // The click at 400 is taken before the tick due then: nine steps, 40 to 360 ms.
  EXPECT_EQ(run.stepAtPause, 9);
  EXPECT_EQ(run.stepAtResume, 9);
  // Restart at 1000 draws at once, from step 0: the same picture as the first paint.
  bool restartedPicture = false;
  for (const headless::Frame& f : run.frames) {
    if (f.timeMs == 1000 && f.rgb == run.frames.front().rgb) restartedPicture = true;
  }
  EXPECT_TRUE(restartedPicture);
  EXPECT_LE(run.frames.back().timeMs, 1500);
}

TEST(Demo, EveryRunGivesTheSameFrames) {
  DemoRun first = RunDemo();
  DemoRun second = RunDemo();
  ASSERT_EQ(first.frames.size(), second.frames.size());
  ASSERT_GT(first.frames.size(), 20u);
  for (size_t i = 0; i < first.frames.size(); ++i) {
    EXPECT_EQ(first.frames[i].timeMs, second.frames[i].timeMs) << i;
    EXPECT_TRUE(first.frames[i].rgb == second.frames[i].rgb) << "frame " << i;
  }
  EXPECT_FALSE(first.frames[1].rgb == first.frames[2].rgb);  // the picture moves
}

// "Restore later", then a minimise from the frame: the demo restores its
// window itself half a second later, once.
TEST(Demo, RestoresItselfAfterAMinimiseWhenAsked) {
  headless::Reset();
  HWND main = nullptr;
  bool minimised = false, restored = false, minimisedAgain = false;
  headless::At(100, [&] {
    main = headless::FindWindowByClass("DemoGL");
    headless::ClickControl(headless::FindWindowByTitle(kDemoPanelTitle), kDemoRestoreLater);
  });
  headless::At(200, [&] { headless::FrameButton(main, SC_MINIMIZE); });
  headless::At(200 + kDemoRestoreDelayMs - 20, [&] { minimised = IsIconic(main) != FALSE; });
  headless::At(200 + kDemoRestoreDelayMs + 20, [&] {
    restored = !IsIconic(main) && IsWindowVisible(main);
    headless::FrameButton(main, SC_MINIMIZE);
  });
  headless::At(300 + 2 * kDemoRestoreDelayMs, [&] { minimisedAgain = IsIconic(main) != FALSE; });
  headless::StopAtTime(400 + 2 * kDemoRestoreDelayMs);
  const headless::RunResult result = headless::RunWinMain(WinMain);
  ASSERT_EQ(result.reason, headless::EndReason::kTimeLimit) << result.message;
  EXPECT_TRUE(minimised);
  EXPECT_TRUE(restored);
  EXPECT_TRUE(minimisedAgain) << "armed once only";
}

TEST(Demo, WithoutAPixelFormatItSaysSoAndEnds) {
  headless::Config config;
  config.failSetPixelFormat = true;
  DemoRun run = RunDemo(config);
  ASSERT_EQ(run.result.reason, headless::EndReason::kReturned) << run.result.message;
  EXPECT_EQ(run.result.exitCode, 1);
  EXPECT_TRUE(run.frames.empty());
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].text, "No pixel format for OpenGL");
}

}  // namespace
