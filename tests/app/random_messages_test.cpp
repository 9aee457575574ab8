// Randomized, seeded message sequences: ticks, paints, palette messages,
// sizes, moves, keys, clicks and the panel's commands in any order and at any
// moment of a whole run. Whatever comes, the program never reads past the
// orbit tables (the sanitizer build checks every access), never draws without
// a current rendering context, and each frame moves the playback by one entry,
// restarts it, or repeats the last frame at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "playback/playback_state.h"
#include "resources/resource_ids.h"
#include "tests/app/scenario.h"

namespace {

using namespace app_test;

// Three phases: anything at all; then nothing that restarts or pauses the
// playback, long enough for a playing one to reach the end of the tables
// whatever else happens (a paused one stays paused); then anything again.
constexpr int kEventsPerRun = 300;
constexpr int64_t kQuietFromMs = 20000;
constexpr int64_t kQuietUntilMs = 100000;
constexpr int64_t kLastEventMs = 110000;
const char* const kQuietBegins = "quiet phase begins";
const char* const kQuietEnds = "quiet phase ends";

void PostCommand(int id) {
  HWND panel = Panel();
  PostMessageA(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
}

bool RestartsOrPauses(int kind) { return kind >= 10 && kind <= 14; }

// One random thing happening to the program.
void RandomEvent(std::mt19937& rng, bool mayRestartOrPause) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  HWND main = MainWindow();
  const headless::Config& screen = headless::CurrentConfig();
  int kind = pick(20);
  while (!mayRestartOrPause && RestartsOrPauses(kind)) kind = pick(20);
  switch (kind) {
    case 0: Perform(Do::kPaint); break;
    case 1: Perform(Do::kPaletteFocus); break;
    case 2: Perform(Do::kPaletteElsewhere); break;
    case 3: Perform(Do::kOwnPaletteChange); break;
    case 4: Perform(Do::kQueryPaletteDirect); break;
    case 5: PostMessageA(main, WM_TIMER, 1, 0); break;  // a tick out of turn
    case 6:
      PostMessageA(main, WM_SIZE, static_cast<WPARAM>(pick(3)), MAKELPARAM(pick(2000), pick(2000)));
      break;
    case 7: headless::DragFrameTo(main, 1 + pick(screen.screenWidth), 1 + pick(screen.screenHeight)); break;
    case 8: headless::DragTo(main, pick(screen.screenWidth) - 50, pick(screen.screenHeight) - 50); break;
    case 9: {
      const WPARAM commands[] = {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE};
      headless::FrameButton(main, commands[pick(3)]);
      break;
    }
    case 10: Perform(Do::kRedraw); break;
    case 11:
    case 12: Perform(Do::kPause); break;
    case 13: {
      const int ids[] = {IDC_REDRAW, IDC_PAUSE, IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_PAN_MORE, IDC_PAN_LESS, 0, 2, 1052};
      PostCommand(ids[pick(9)]);
      break;
    }
    case 14: headless::ClickAt(pick(screen.screenWidth), pick(screen.screenHeight)); break;
    case 15: {
      int c = 32 + pick(95);  // printable characters to the main window: no Esc
      headless::TypeChar(c, main);
      break;
    }
    case 16: {
      const int keys[] = {27, '\r', '\t', ' ', 'a'};
      headless::TypeChar(keys[pick(5)], Panel());
      break;
    }
    case 17:
      if (pick(10) == 0) Perform(Do::kClosePanel);  // rare: it stays closed
      break;
    case 18: headless::ActivateWindow(pick(2) ? main : Panel()); break;
    case 19: {
      const int ids[] = {IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_PAN_MORE, IDC_PAN_LESS, 1052};
      PostCommand(ids[pick(5)]);
      for (int k = 0; k < 5; ++k) PostMessageA(main, WM_TIMER, 1, 0);
      InvalidateRect(main, nullptr, FALSE);
      break;
    }
  }
}

void CheckState(const char* when) {
  if (frameIndex < 0 || frameIndex > 599) {
    Fault(std::string(when) + ": frameIndex " + std::to_string(frameIndex));
  }
  if (paused != 0 && paused != 1) Fault(std::string(when) + ": paused " + std::to_string(paused));
  if (MainWindow() == nullptr) Fault(std::string(when) + ": the main window is gone");
}

class RandomMessages : public testing::TestWithParam<unsigned> {};

TEST_P(RandomMessages, StayInsideTheTablesAndDrawOnlyWithAContext) {
  const unsigned seed = GetParam();
  headless::Config config = SmallScreen();
  config.screenDepth = (seed % 2 == 0) ? 8 : 32;  // palette screens answer palette messages
  ProgramOutcome out = RunProgram(config, [seed] {
    std::mt19937 times(seed);
    std::vector<int64_t> at;
    for (int i = 0; i < kEventsPerRun; ++i) at.push_back(1 + static_cast<int64_t>(times() % kLastEventMs));
    std::sort(at.begin(), at.end());
    auto rng = std::make_shared<std::mt19937>(seed * 7919u + 1u);
    for (int64_t t : at) {
      const bool mayRestartOrPause = t < kQuietFromMs || t >= kQuietUntilMs;
      headless::At(t, [rng, mayRestartOrPause] {
        CheckState("before an event");
        RandomEvent(*rng, mayRestartOrPause);
      });
      headless::At(t, [] { Snap("event"); });
    }
    // The user resumes a paused playback as the quiet phase begins, with the
    // panel's button: a closed panel (or one hidden with its minimised owner)
    // offers none, and the playback stays paused until Esc.
    headless::At(kQuietFromMs, [] {
      HWND panel = Panel();
      if (paused != 0 && panel != nullptr && headless::IsShown(panel)) Perform(Do::kPause);
    });
    SnapAt(kQuietFromMs + 1, kQuietBegins);  // the click has been taken by then
    SnapAt(kQuietUntilMs - 1, kQuietEnds);
    headless::At(kLastEventMs + 500, [] {
      CheckState("at the end");
      headless::ActivateWindow(MainWindow());
      Perform(Do::kEscape);
    });
  });
  ExpectCleanReturn(out);
  EXPECT_EQ(out.snapshots.size(), static_cast<size_t>(kEventsPerRun + 2));
  const Snapshot* begins = out.Find(kQuietBegins);
  const Snapshot* ends = out.Find(kQuietEnds);
  ASSERT_TRUE(begins != nullptr && ends != nullptr);
  const bool playing = begins->paused == 0;
  if (!playing) {
    // Paused with no panel to resume from: nothing in the quiet phase resumes
    // it, and only paints and palette messages (at the moments of events) draw.
    EXPECT_FALSE(begins->panelShown) << "the shown panel's button did not resume the playback";
    EXPECT_EQ(ends->paused, 1);
    std::vector<int64_t> eventTimes;
    for (const Snapshot& snap : out.snapshots) {
      if (snap.label == "event") eventTimes.push_back(snap.timeMs);
    }
    for (const SwapRecord& r : out.swaps) {
      if (!r.mainWindow || r.timeMs <= kQuietFromMs || r.timeMs >= kQuietUntilMs) continue;
      EXPECT_TRUE(std::binary_search(eventTimes.begin(), eventTimes.end(), r.timeMs))
          << "a tick drew at " << r.timeMs << " ms while paused";
    }
  }

  // Frame by frame: one entry on, back to entry 1 (REDRAW), or the last frame
  // again at the end.
  int previous = 0;
  int framesAtTheEnd = 0;
  for (const SwapRecord& r : out.swaps) {
    if (!r.mainWindow) continue;
    if (previous == 599 && r.frameIndex == 599) ++framesAtTheEnd;
    EXPECT_TRUE(r.contextCurrent);
    const bool next = r.frameIndex == std::min(previous + 1, 599);
    EXPECT_TRUE(next || r.frameIndex == 1)
        << "frame at " << r.timeMs << " ms: " << previous << " -> " << r.frameIndex;
    previous = r.frameIndex;
  }
  // Playing through the quiet phase reached the end, and something drew there.
  if (playing) {
    EXPECT_GT(out.MainSwaps(), 100);
    EXPECT_GT(framesAtTheEnd, 0);
  }
}

// A few seeds run with the suite; KELVANE_RANDOM_SEEDS=FIRST-LAST runs others,
// e.g. KELVANE_RANDOM_SEEDS=1-300 build/tests/program_test --gtest_filter='Seeds/RandomMessages.*'
std::vector<unsigned> Seeds() {
  unsigned first = 1, last = 8;
  if (const char* range = std::getenv("KELVANE_RANDOM_SEEDS")) {
    if (std::sscanf(range, "%u-%u", &first, &last) != 2 || last < first) {
      std::fprintf(stderr, "KELVANE_RANDOM_SEEDS: expected FIRST-LAST, got \"%s\"\n", range);
      std::exit(2);
    }
  }
  std::vector<unsigned> seeds;
  for (unsigned seed = first; seed <= last; ++seed) seeds.push_back(seed);
  return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMessages, testing::ValuesIn(Seeds()));

}  // namespace
