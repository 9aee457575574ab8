// The Windows build run for real under wine, on a private Xvfb screen of the
// headless back-end's default size: kelvane-export.exe writes the Linux
// build's CSV, and kelvane.exe opens its two windows, animates, answers real
// clicks on its panel, shows the same pixels as the headless frame of the
// same frameIndex, and ends with status 0 on Esc.
//
// One host (X server and wine prefix) serves every test of this program;
// its set-up (wineboot, some seconds) is paid once.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/export/export_runner.h"
#include "tests/windows/wine_host.h"
#include "tests/windows/x_screen.h"

namespace {

using namespace windows_test;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::unique_ptr<WineHost> host;
std::string hostError = "not started";

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class WineEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    const auto start = Clock::now();
    host = std::make_unique<WineHost>();
    hostError.clear();
    if (!host->Start(&hostError)) return;
    std::printf("wine host: Xvfb on %s and a new 32-bit prefix in %.1f s\n", host->display().c_str(),
                SecondsSince(start));
  }
  void TearDown() override { host.reset(); }
};

testing::Environment* const kWineEnvironment = testing::AddGlobalTestEnvironment(new WineEnvironment);

testing::AssertionResult HostReady() {
  if (host != nullptr && hostError.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no wine host: " << hostError;
}

// Polls `condition` until it holds; false at the deadline.
bool WaitUntil(milliseconds timeout, const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return true;
}

std::string WithoutCarriageReturns(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain.push_back(text[i]);
  }
  return plain;
}

// ---------------------------------------------------------------- kelvane-export.exe

class WineExport : public testing::TestWithParam<const char*> {};

// The numbers the Windows program plays back are the Linux ones: the CSV is
// the same, byte for byte, apart from the CR LF line ends of a Windows text
// stream.
TEST_P(WineExport, WritesTheLinuxCsvApartFromLineEnds) {
  ASSERT_TRUE(HostReady());
  const ExportResult onLinux = RunExport({GetParam()});
  ASSERT_TRUE(onLinux.exited);
  ASSERT_EQ(onLinux.exitStatus, 0) << onLinux.err;

  const WineRun onWindows = host->Run({KELVANE_WINDOWS_EXPORT, GetParam()}, seconds(120));
  ASSERT_TRUE(onWindows.finished && onWindows.exited) << onWindows.Describe() << "\n" << LastLines(onWindows.err, 20);
  EXPECT_EQ(onWindows.exitStatus, 0) << LastLines(onWindows.err, 20);

  const std::vector<std::string> want = SplitLines(onLinux.out);
  const std::vector<std::string> got = SplitLines(WithoutCarriageReturns(onWindows.out));
  EXPECT_EQ(got.size(), want.size());
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    if (got[i] != want[i]) {
      ADD_FAILURE() << "first different line, " << i + 1 << ":\n  Linux:   " << want[i] << "\n  Windows: " << got[i];
      break;
    }
  }
  EXPECT_TRUE(WithoutCarriageReturns(onWindows.out) == onLinux.out);
  EXPECT_EQ(std::count(onWindows.out.begin(), onWindows.out.end(), '\r'),
            std::count(onWindows.out.begin(), onWindows.out.end(), '\n'))
      << "every line ends with CR LF";
}

// A reader that closes the pipe early (kelvane-export.exe readouts | more) is
// no error on Windows either, where the C runtime reports the closed pipe in
// its own way: the tool stops quietly with status 0.
TEST_P(WineExport, StopsQuietlyWhenTheReaderClosesThePipe) {
  ASSERT_TRUE(HostReady());
  const WineRun onWindows = host->RunIntoClosedPipe({KELVANE_WINDOWS_EXPORT, GetParam()}, seconds(120));
  ASSERT_TRUE(onWindows.finished && onWindows.exited) << onWindows.Describe() << "\n" << LastLines(onWindows.err, 20);
  EXPECT_EQ(onWindows.exitStatus, 0) << LastLines(onWindows.err, 20);
  EXPECT_EQ(onWindows.err.find("kelvane-export:"), std::string::npos) << LastLines(onWindows.err, 20);
}

INSTANTIATE_TEST_SUITE_P(Commands, WineExport, testing::Values("tables", "readouts"));

// ---------------------------------------------------------------- kelvane.exe

const char kMainTitle[] = " Kelvane ";
const char kPanelTitle[] = "CONTROLES";

// Controls of the panel in dialog units, from its template (140 x 97 units).
struct DialogRect {
  int x, y, cx, cy;
};
constexpr DialogRect kPauseButton = {10, 6, 115, 16};
constexpr DialogRect kRedrawButton = {10, 24, 116, 16};
constexpr int kPanelUnitsWide = 140;
constexpr int kPanelUnitsHigh = 97;

constexpr seconds kPlaybackBeforePause{3};

// Where a user clicks a control: its centre on the screen. wine shows a
// top-level window as an X window of its client area, so the panel's X
// window is the 140 x 97 units and gives the scale.
void ClickControl(XScreen& screen, const ScreenRect& panel, const DialogRect& control) {
  screen.Click(panel.x + (2 * control.x + control.cx) * panel.width / (2 * kPanelUnitsWide),
               panel.y + (2 * control.y + control.cy) * panel.height / (2 * kPanelUnitsHigh));
}

// A picture that holds still: two captures `settle` apart are the same.
// Empty if the picture keeps changing until the deadline.
Picture SteadyPicture(XScreen& screen, const ScreenRect& area, milliseconds settle, milliseconds timeout) {
  Picture steady;
  WaitUntil(timeout, [&] {
    const Picture first = screen.Capture(area);
    std::this_thread::sleep_for(settle);
    if (screen.Capture(area) != first) return false;
    steady = first;
    return true;
  });
  return steady;
}

// How close a screenshot of the client area is to a headless frame, outside
// `covered` (the panel's rectangle, in client coordinates), where the screen
// shows the panel and not the main window.
struct Closeness {
  int compared = 0;   // pixels compared
  int differing = 0;  // pixels with any channel different
  int notable = 0;    // pixels with a channel more than kNotable levels apart
  int largest = 0;    // the largest difference of one channel
  static constexpr int kNotable = 8;
};

Closeness Compare(const Picture& shot, const DecodedPng& frame, const ScreenRect& covered) {
  Closeness c;
  if (!frame.ok || frame.width != shot.width || frame.height != shot.height) return c;  // nothing compared
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (covered.Contains(x, y)) continue;
      ++c.compared;
      const size_t i = (static_cast<size_t>(y) * shot.width + x) * 3;
      int largest = 0;
      for (int k = 0; k < 3; ++k) largest = std::max(largest, std::abs(shot.rgb[i + k] - frame.rgb[i + k]));
      c.differing += largest > 0;
      c.notable += largest > Closeness::kNotable;
      c.largest = std::max(c.largest, largest);
    }
  }
  return c;
}

std::string Describe(const Closeness& c) {
  char text[200];
  std::snprintf(text, sizeof text, "%d of %d pixels differ (%.4f%%), %d by more than %d levels, largest %d",
                c.differing, c.compared, 100.0 * c.differing / std::max(c.compared, 1), c.notable,
                Closeness::kNotable, c.largest);
  return text;
}

// Close enough to be the same picture: at most one compared pixel in a
// thousand differs notably (both are drawn by llvmpipe, but by different
// builds of Mesa).
bool SamePicture(const Closeness& c) { return c.compared > 0 && c.notable * 1000 <= c.compared; }

// Kept for a look when a comparison fails: the screenshot as a PNG in the
// test's working folder.
std::string Keep(const Picture& picture, const std::string& name) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  const std::string path = name + ".png";
  png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr);
  return path;
}

// The headless frames 1 to `last` of an undisturbed run, from the Linux
// kelvane-export on a screen the size of the X server's.
std::vector<DecodedPng> HeadlessFrames(int last) {
  std::string list;
  for (int n = 1; n <= last; ++n) list += (n > 1 ? "," : "") + std::to_string(n);
  const std::string out = host->folder() + "/frames";
  const std::string screenSize = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight);
  const ExportResult r = RunExport({"frames", "--at", list, "--out", out, "--screen", screenSize});
  EXPECT_TRUE(r.exited && r.exitStatus == 0) << r.err;
  std::vector<DecodedPng> frames;
  for (int n = 1; n <= last; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%03d.png", n);
    frames.push_back(ReadPng(out + name));
    EXPECT_TRUE(frames.back().ok) << frames.back().error;
  }
  return frames;
}

TEST(WineProgram, ShowsItsWindowsAnswersClicksMatchesTheHeadlessFramesAndEndsOnEsc) {
  ASSERT_TRUE(HostReady());
  XScreen screen;
  std::string error;
  ASSERT_TRUE(screen.Open(host->display(), &error)) << error;

  ChildProcess program;
  const auto launched = Clock::now();
  ASSERT_TRUE(host->Launch({KELVANE_WINDOWS_PROGRAM}, "kelvane", &program, &error)) << error;
  struct WineErrorsOnFailure {
    ~WineErrorsOnFailure() {
      if (testing::Test::HasFailure()) {
        std::printf("wine's standard error, last lines:\n%s\n", LastLines(host->ErrorsOf("kelvane"), 30).c_str());
      }
    }
  } wineErrorsOnFailure;

  // Both windows appear.
  unsigned long mainWindow = 0, panel = 0;
  ASSERT_TRUE(WaitUntil(seconds(60), [&] {
    mainWindow = screen.FindWindow(kMainTitle);
    panel = screen.FindWindow(kPanelTitle);
    return (mainWindow != 0 && panel != 0) || program.Wait(milliseconds(0));
  })) << "the windows \"" << kMainTitle << "\" and \"" << kPanelTitle << "\" did not both appear in 60 s";
  ASSERT_FALSE(program.ended()) << "the program ended at once: " << program.Describe();
  const double windowsAfter = SecondsSince(launched);
  const ScreenRect client = screen.RectOf(mainWindow);
  const ScreenRect panelRect = screen.RectOf(panel);
  EXPECT_FALSE(screen.CaptureWindow(panel).IsUniform()) << "the panel shows no controls";

  // The picture is drawn, and it moves.
  ASSERT_TRUE(WaitUntil(seconds(30), [&] { return !screen.Capture(client).IsUniform(); }))
      << "nothing is drawn in the main window";
  const auto drawn = Clock::now();
  const double drawnAfter = SecondsSince(launched);
  const Picture moving = screen.Capture(client);
  ASSERT_TRUE(WaitUntil(seconds(10), [&] { return screen.Capture(client) != moving; }))
      << "the picture does not change: no animation";
  // Some seconds of playback first, so that the paused picture has a trace.
  std::this_thread::sleep_until(drawn + kPlaybackBeforePause);

  // "PAUSA - REST" stops the playback: the picture holds still.
  ClickControl(screen, panelRect, kPauseButton);
  const Picture paused = SteadyPicture(screen, client, milliseconds(500), seconds(10));
  ASSERT_GT(paused.width, 0) << "the picture still changes after a click on PAUSA - REST";
  std::this_thread::sleep_for(milliseconds(700));
  EXPECT_TRUE(screen.Capture(client) == paused) << "the paused picture changed";

  // The paused picture is the headless frame of the same frameIndex. The
  // index is not known here, only bounded: one frame at the first paint, at
  // most one per 100 ms tick since the launch, and a few for paints. The
  // frame with the fewest different pixels must be the same picture.
  const int lastCandidate = std::min(599, static_cast<int>(SecondsSince(launched) * 10) + 10);
  const std::vector<DecodedPng> frames = HeadlessFrames(lastCandidate);
  ASSERT_EQ(static_cast<int>(frames.size()), lastCandidate);
  ASSERT_TRUE(frames[0].ok);
  ASSERT_EQ(frames[0].width, paused.width) << "the client areas differ in width";
  ASSERT_EQ(frames[0].height, paused.height) << "the client areas differ in height";
  const ScreenRect covered = {panelRect.x - client.x, panelRect.y - client.y, panelRect.width, panelRect.height};
  int pausedIndex = 0;
  Closeness best, runnerUp;
  for (int n = 1; n <= lastCandidate; ++n) {
    const Closeness c = Compare(paused, frames[n - 1], covered);
    if (c.compared == 0) continue;  // a frame that could not be read (reported above)
    if (pausedIndex == 0 || c.differing < best.differing) {
      runnerUp = best;
      pausedIndex = n;
      best = c;
    } else if (runnerUp.compared == 0 || c.differing < runnerUp.differing) {
      runnerUp = c;
    }
  }
  std::printf("paused at frameIndex %d (of candidates 1 to %d): %s; the next nearest frame: %s\n", pausedIndex,
              lastCandidate, Describe(best).c_str(), Describe(runnerUp).c_str());
  EXPECT_TRUE(SamePicture(best)) << "no headless frame 1 to " << lastCandidate << " matches the paused picture; "
                                 << "the nearest, " << pausedIndex << ": " << Describe(best) << "; screenshot in "
                                 << Keep(paused, "wine-paused");
  // Only one frame matches: the picture tells its frameIndex.
  EXPECT_FALSE(SamePicture(runnerUp)) << "two frames match the paused picture";
  EXPECT_GT(pausedIndex, 1) << "the playback had moved on before the pause";

  // REDRAW draws the frame from entry 0 at once and the playback stays
  // paused: the picture is headless frame 1, and holds.
  ClickControl(screen, panelRect, kRedrawButton);
  ASSERT_TRUE(WaitUntil(seconds(10), [&] { return screen.Capture(client) != paused; }))
      << "nothing changes after a click on REDRAW";
  const Picture redrawn = SteadyPicture(screen, client, milliseconds(500), seconds(10));
  ASSERT_GT(redrawn.width, 0) << "the picture keeps changing after REDRAW while paused";
  const Closeness first = Compare(redrawn, frames[0], covered);
  std::printf("after REDRAW, against headless frame 1: %s\n", Describe(first).c_str());
  EXPECT_TRUE(SamePicture(first)) << Describe(first) << "; screenshot in " << Keep(redrawn, "wine-redraw");

  // "PAUSA - REST" again: the playback goes on.
  ClickControl(screen, panelRect, kPauseButton);
  EXPECT_TRUE(WaitUntil(seconds(10), [&] { return screen.Capture(client) != redrawn; }))
      << "the playback does not resume after a second click on PAUSA - REST";

  // A click gives the main window the keyboard focus; Esc ends the program.
  screen.Click(client.x + client.width / 8, client.y + client.height * 7 / 8);
  std::this_thread::sleep_for(milliseconds(300));
  const auto escape = Clock::now();
  screen.PressEscape();
  ASSERT_TRUE(program.Wait(seconds(30))) << "still running 30 s after Esc";
  EXPECT_TRUE(program.exited()) << program.Describe();
  EXPECT_EQ(program.exitStatus(), 0);
  EXPECT_EQ(screen.FindWindow(kMainTitle), 0u);
  std::printf("windows after %.1f s, first picture after %.1f s, ended %.1f s after Esc, %.1f s in all\n",
              windowsAfter, drawnAfter, SecondsSince(escape), SecondsSince(launched));
}

}  // namespace
