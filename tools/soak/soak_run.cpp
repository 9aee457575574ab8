#include "tools/soak/soak_run.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "playback/playback_state.h"
#include "platform/headless/headless.h"
#include "render/frame.h"
#include "resources/resource_ids.h"
#include "tools/soak/soak_program_state.h"

namespace kelvane_soak {

namespace {

constexpr int kLastEntry = 599;
constexpr uint64_t kViolationsShown = 20;
constexpr int kDepths[] = {8, 15, 16, 24, 32};
constexpr int kPaletteDepth = 8;
struct ScreenSize {
  int width, height;
};
// Mostly small screens, where frames are cheap (they cost in proportion to
// the window's area); now and then a large one.
constexpr ScreenSize kSmallScreens[] = {{160, 120}, {200, 150}, {240, 180}, {320, 240},
                                        {320, 256}, {400, 300}, {480, 360}};
constexpr ScreenSize kLargeScreens[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
constexpr int kLargeScreenOneIn = 12;
// Between events: mostly a tick or so; now and then a while with nothing but
// ticks, so that runs play on to the end of the tables too.
constexpr int kLongestGapMs = 150;
constexpr int kLongestWhileMs = 3000;
constexpr int kWhileOneIn = 25;
// And in some runs the program is left alone once for longer than the whole
// playback takes, so that it plays on to the end of the tables if it can.
constexpr int kLeftAloneMs = 65000;
constexpr int kLeftAloneOneRunIn = 3;

bool inRun = false;

// What one run knows while it goes.
struct Run {
  uint32_t seed = 0;
  headless::Config config;
  std::mt19937 rng;
  uint64_t eventsLeft = 0;
  uint64_t leftAloneAt = 0;  // the event count left when the long wait comes (0: none)
  int openingLeft = 0;       // fixed events that come first (the largest run's)
  int previousFrame = 0;  // frameIndex after the main window's last frame
  bool reachedEnd = false;
  SoakTotals* totals = nullptr;

  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  bool PaletteScreen() const { return config.screenDepth == 8; }

  void Violation(const std::string& what) {
    if (totals->violations < kViolationsShown) {
      std::fprintf(stderr, "kelvane-soak: violation in run %llu (seed %u, %d-bit %dx%d) at %lld ms: %s\n",
                   static_cast<unsigned long long>(totals->runs + 1), seed, config.screenDepth,
                   config.screenWidth, config.screenHeight, static_cast<long long>(headless::NowMs()),
                   what.c_str());
    }
    ++totals->violations;
  }

  void CheckState(const char* when) {
    if (frameIndex < 0 || frameIndex > kLastEntry) {
      Violation(std::string(when) + ": frameIndex " + std::to_string(frameIndex));
    }
    if (paused != 0 && paused != 1) Violation(std::string(when) + ": paused " + std::to_string(paused));
  }

  void OnFrame(const headless::Frame& frame) {
    HWND main = headless::FindWindowByClass("OpenGL");
    if (frame.window != main || main == nullptr) return;
    ++totals->frames;
    if (hRC == nullptr || wglGetCurrentContext() != hRC) Violation("a frame drawn without a current context");
    CheckState("after a frame");
    const int now = frameIndex;
    const bool next = now == previousFrame + 1;
    const bool restarted = now == 1;
    const bool lastAgain = previousFrame == kLastEntry && now == kLastEntry;
    if (!next && !restarted && !lastAgain) {
      Violation("frame " + std::to_string(previousFrame) + " -> " + std::to_string(now));
    }
    previousFrame = now;
    if (now == kLastEntry) reachedEnd = true;
  }

  void RandomEvent();
  void LargestEvent(int step);
  void ScheduleNext();
};

HWND Main() { return headless::FindWindowByClass("OpenGL"); }
HWND Panel() { return headless::FindWindowByTitle("CONTROLES"); }

void PostCommand(HWND panel, int id) {
  PostMessageA(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(panel, id)));
}

RECT RandomRect(Run& r, int width, int height) {
  const int left = r.Pick(width + 1), top = r.Pick(height + 1);
  return RECT{left, top, left + r.Pick(width + 1), top + r.Pick(height + 1)};
}

// One thing a user or the window system does to the program.
void Run::RandomEvent() {
  HWND main = Main();
  HWND panel = Panel();
  if (main == nullptr) return;
  HWND either = panel != nullptr && Pick(2) == 0 ? panel : main;
  const int w = config.screenWidth, h = config.screenHeight;
  switch (Pick(22)) {
    case 0:
    case 1: break;  // time passes: the clock ticks
    case 2: InvalidateRect(main, nullptr, Pick(2)); break;
    case 3: {  // a part of a window uncovered
      RECT part = RandomRect(*this, w, h);
      InvalidateRect(either, &part, Pick(2));
      break;
    }
    case 4:
      if (PaletteScreen()) headless::GivePaletteFocus(either);
      break;
    case 5:
      if (PaletteScreen()) headless::ChangePaletteElsewhere();
      break;
    case 6: SendMessageA(main, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(Pick(2) ? main : either), 0); break;
    case 7: SendMessageA(main, WM_QUERYNEWPALETTE, 0, 0); break;
    case 8: headless::ActivateWindow(either); break;
    case 9: headless::DragFrameTo(either, 1 + Pick(2 * w), 1 + Pick(2 * h)); break;
    case 10: headless::DragTo(either, Pick(2 * w) - w / 2, Pick(2 * h) - h / 2); break;
    case 11: {
      const WPARAM commands[] = {SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE};
      headless::FrameButton(Pick(4) == 0 ? either : main, commands[Pick(3)]);
      break;
    }
    case 12:
      if (panel != nullptr) headless::ClickControl(panel, IDC_REDRAW);
      break;
    case 13:
      if (panel != nullptr) headless::ClickControl(panel, IDC_PAUSE);
      break;
    case 14:
      if (panel != nullptr) {
        const int ids[] = {IDC_REDRAW, IDC_PAUSE, IDC_ZOOM_IN, IDC_ZOOM_OUT, IDC_PAN_MORE, IDC_PAN_LESS, 0, 2, 1052};
        PostCommand(panel, ids[Pick(9)]);
      }
      break;
    case 15:
    case 16: headless::ClickAt(Pick(w), Pick(h)); break;
    case 17:
      if (panel != nullptr && Pick(8) == 0) headless::PressCloseBox(panel);
      break;
    case 18: headless::TypeChar(32 + Pick(95), main); break;  // printable: never Esc to the main window
    case 19:
      if (panel != nullptr) {
        const int keys[] = {27, '\r', '\t', ' ', 'a'};
        headless::TypeChar(keys[Pick(5)], panel);
      }
      break;
    case 20: PostMessageA(main, WM_SIZE, static_cast<WPARAM>(Pick(5)), MAKELPARAM(Pick(4000), Pick(4000))); break;
    case 21: PostMessageA(main, WM_TIMER, 1, 0); break;  // a tick out of turn
  }
}

// Both windows as large as the soak makes them, the main window maximised,
// the palette taken and changed, and everything painted: the most memory a
// run can take, taken at once. On a palette screen, a main window dragged
// while the panel is above it draws a frame at the dragged size (raised, it
// realises its palette and redraws before it returns to its own size). The
// panel is made its largest first, so that those frames are drawn while the
// panel's own picture is at its largest too: a later run that drags both
// windows large takes no more.
// A frame this large, once freed, makes the allocator keep later ones of a
// somewhat smaller size in the heap instead of giving them back, and frames
// of growing sizes cannot reuse what the smaller ones left: so the largest
// size is followed by growing smaller ones, and later runs need no more
// memory than this run.
constexpr int kDrags = 8;  // the main window at 16/16, then 9/16, 10/16, ... 15/16 of the largest size
constexpr int kLargestSteps = 2 * kDrags + 5;
void Run::LargestEvent(int step) {
  HWND main = Main();
  HWND panel = Panel();
  const int w = config.screenWidth, h = config.screenHeight;
  const int done = kLargestSteps - step;  // 0, 1, ... in the order the steps come
  if (done == 0) {
    if (panel != nullptr) headless::DragFrameTo(panel, 2 * w, 2 * h);
    return;
  }
  if (done <= 2 * kDrags) {
    const int turn = done - 1;  // 0, 1, ...: panel up, then a drag, in turn
    if (turn % 2 == 0) {
      if (panel != nullptr) headless::ActivateWindow(panel);
    } else {
      const int sixteenths = turn == 1 ? 16 : 8 + turn / 2;
      headless::DragFrameTo(main, 2 * w * sixteenths / 16, 2 * h * sixteenths / 16);
    }
    return;
  }
  switch (step) {
    case 4: headless::FrameButton(main, SC_MAXIMIZE); break;
    case 3: headless::ChangePaletteElsewhere(); break;
    case 2:
      if (panel != nullptr) InvalidateRect(panel, nullptr, TRUE);
      break;
    default: InvalidateRect(main, nullptr, TRUE); break;
  }
}

void Run::ScheduleNext() {
  int gap = Pick(kWhileOneIn) == 0 ? Pick(kLongestWhileMs + 1) : Pick(kLongestGapMs + 1);
  if (eventsLeft == leftAloneAt && leftAloneAt != 0) gap = kLeftAloneMs;
  const int64_t at = headless::NowMs() + gap;
  if (eventsLeft == 0) {
    // The end: Esc (to the main window) or its close box.
    const bool escape = Pick(2) == 0;
    headless::At(at, [escape] {
      HWND main = Main();
      if (main == nullptr) return;
      if (escape) {
        headless::TypeChar(27, main);
      } else {
        headless::PressCloseBox(main);
      }
    });
    return;
  }
  --eventsLeft;
  headless::At(at, [this] {
    CheckState("before an event");
    if (openingLeft > 0) {
      LargestEvent(openingLeft--);
    } else {
      RandomEvent();
    }
    ++totals->events;
    ScheduleNext();
  });
}

}  // namespace

bool SoakRunInProgress() { return inRun; }

void SoakRun(uint32_t runSeed, uint64_t events, bool largest, SoakTotals* totals) {
  Run r;
  r.seed = runSeed;
  r.rng.seed(runSeed);
  r.totals = totals;
  r.eventsLeft = events;
  const int depth = kDepths[r.Pick(5)];
  r.config.screenDepth = largest ? kPaletteDepth : depth;
  constexpr int kLargeCount = static_cast<int>(sizeof kLargeScreens / sizeof kLargeScreens[0]);
  const ScreenSize size =
      largest ? kLargeScreens[kLargeCount - 1]
      : r.Pick(kLargeScreenOneIn) == 0
          ? kLargeScreens[r.Pick(kLargeCount)]
          : kSmallScreens[r.Pick(static_cast<int>(sizeof kSmallScreens / sizeof kSmallScreens[0]))];
  if (largest) r.openingLeft = static_cast<int>(std::min<uint64_t>(events, kLargestSteps));
  r.config.screenWidth = size.width;
  r.config.screenHeight = size.height;
  if (events > 1 && r.Pick(kLeftAloneOneRunIn) == 0) r.leftAloneAt = 1 + r.rng() % (events - 1);

  StartFreshProgram(r.config);
  headless::OnSwap([&r](const headless::Frame& frame) { r.OnFrame(frame); });
  r.ScheduleNext();
  inRun = true;
  const headless::RunResult result = headless::RunWinMain(WinMain);
  inRun = false;
  if (result.reason != headless::EndReason::kReturned || result.exitCode != 0) {
    r.Violation("the run ended otherwise than with status 0: " + result.message);
  }
  if (r.eventsLeft != 0) r.Violation("the run ended before its events were all given");
  r.CheckState("at the end");
  ++totals->runs;
  if (r.reachedEnd) ++totals->runsToTheEnd;
}

}  // namespace kelvane_soak
