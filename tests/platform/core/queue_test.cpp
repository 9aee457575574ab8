// The message queue: what GetMessageA takes first, timers that fall behind,
// blocking, and the quit message.
#include <algorithm>

#include "tests/platform/core/core_test_support.h"

namespace layer_test {
namespace {

using MessageQueue = LayerTest;

struct Taken {
  UINT msg;
  int64_t timeMs;
};

TEST_F(MessageQueue, PostedThenInputThenPaintThenTimer) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  SetTimer(hwnd, 1, 10, nullptr);
  std::vector<UINT> taken;
  headless::At(10, [&] {
    // All four kinds are waiting at once, the posted message given last.
    ShowWindow(hwnd, SW_SHOWNORMAL);
    headless::TypeChar('x', hwnd);
    PostMessageA(hwnd, WM_USER, 0, 0);
  });
  headless::Run([&] {
    MSG msg;
    while (taken.size() < 6 && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      taken.push_back(msg.message);
      DispatchMessageA(&msg);
    }
    return 0;
  });
  EXPECT_EQ(taken, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_KEYUP, WM_PAINT, WM_TIMER, WM_TIMER}));
}

// Frames slower than the timer: after each paint a tick is already due, so
// the queue never runs dry and the loop never waits. Input that arrived
// meanwhile must still come before the next paint and tick.
TEST_F(MessageQueue, InputGoesAheadOfFramesSlowerThanTheTimer) {
  headless::Config config;
  config.frameCostMs = 250;  // each frame takes two and a half ticks
  Start(config);
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  HDC hdc = nullptr;
  ASSERT_NE(StartGL(hwnd, &hdc), nullptr);
  gHook = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (h != hwnd) return false;
    if (msg == WM_TIMER) {
      InvalidateRect(h, nullptr, FALSE);
      *result = 0;
      return true;
    }
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      DrawSolid(hdc, 10, 20, 30);
      EndPaint(h, &ps);
      *result = 0;
      return true;
    }
    return false;
  };
  SetTimer(hwnd, 1, 100, nullptr);
  // Keys typed at several moments, between frames and during them.
  const std::vector<int64_t> typedAt = {1000, 1130, 2260, 4001};
  for (int64_t t : typedAt) headless::At(t, [hwnd] { headless::TypeChar('k', hwnd); });
  headless::StopAfterSwaps(40);
  std::vector<int64_t> frameEnds;
  headless::OnSwap([&](const headless::Frame& f) { frameEnds.push_back(f.timeMs); });
  std::vector<int> swapsAtKey;  // frames shown when each key came out of the queue
  int waitsBefore = headless::WaitCount();
  headless::RunResult r = headless::Run([&] {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_KEYDOWN) swapsAtKey.push_back(headless::TotalSwaps());
      DispatchMessageA(&msg);
    }
    return 0;
  });
  EXPECT_EQ(r.reason, headless::EndReason::kSwapLimit) << r.message;
  // The loop really never waited once the frames began: a tick was always due.
  EXPECT_LE(headless::WaitCount() - waitsBefore, 1);
  ASSERT_EQ(swapsAtKey.size(), typedAt.size());
  for (size_t i = 0; i < typedAt.size(); ++i) {
    // The frame being drawn when the key was typed is the last it waits for.
    const auto endedBefore = std::count_if(frameEnds.begin(), frameEnds.end(), [&](int64_t end) { return end < typedAt[i]; });
    EXPECT_LE(swapsAtKey[i], endedBefore + 1) << "key typed at " << typedAt[i] << " ms";
  }
}

TEST_F(MessageQueue, ATimerThatFellBehindTicksOnceNotInABurst) {
  HWND ticking = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  HWND other = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  SetTimer(ticking, 1, 100, nullptr);
  headless::At(1050, [&] { PostMessageA(other, WM_USER, 0, 0); });
  headless::StopAtTime(1320);
  std::vector<int64_t> ticks;
  headless::RunResult r = headless::Run([&] {
    MSG msg;
    // Busy with another window only, until 1050: the ticking window's timer
    // falls ten periods behind.
    GetMessageA(&msg, other, 0, 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(headless::NowMs(), 1050);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER) ticks.push_back(headless::NowMs());
      DispatchMessageA(&msg);
    }
    return 0;
  });
  EXPECT_EQ(r.reason, headless::EndReason::kTimeLimit) << r.message;
  // One tick for all the missed ones, then on the timer's own period.
  EXPECT_EQ(ticks, (std::vector<int64_t>{1050, 1100, 1200, 1300}));
}

TEST_F(MessageQueue, GetMessageBlocksOncePerTickAndNeverSpins) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  SetTimer(hwnd, 1, 100, nullptr);
  headless::StopAtTime(950);
  std::vector<int64_t> ticks;
  std::vector<int> waitsAtTick;
  headless::RunResult r = headless::Run([&] {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER) {
        ticks.push_back(headless::NowMs());
        waitsAtTick.push_back(headless::WaitCount());
      }
      DispatchMessageA(&msg);
    }
    return 0;
  });
  EXPECT_EQ(r.reason, headless::EndReason::kTimeLimit) << r.message;
  ASSERT_EQ(ticks.size(), 9u);
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i], static_cast<int64_t>(100 * (i + 1)));
    EXPECT_EQ(waitsAtTick[i], static_cast<int>(i + 1));  // exactly one wait per tick
  }
}

std::vector<int64_t> gThreadTicks;
void CALLBACK CountThreadTick(HWND, UINT, UINT_PTR, DWORD time) { gThreadTicks.push_back(time); }

TEST_F(MessageQueue, AFilteredWaitIsNotWokenByTimersItCannotReturn) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  gThreadTicks.clear();
  const UINT_PTR threadTimer = SetTimer(nullptr, 0, 100, CountThreadTick);
  EXPECT_NE(threadTimer, 0u);
  headless::At(1000, [&] { PostMessageA(hwnd, WM_USER, 0, 0); });
  headless::StopWhen([] { return headless::WaitCount() > 20; });  // a spinning wait ends here
  headless::StopAtTime(1250);
  headless::RunResult r = headless::Run([&] {
    MSG msg;
    GetMessageA(&msg, hwnd, 0, 0);  // only this window's messages
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(headless::NowMs(), 1000);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
  });
  EXPECT_EQ(r.reason, headless::EndReason::kTimeLimit) << r.message;
  EXPECT_LE(headless::WaitCount(), 5);
  // Then, unfiltered: one late tick at once, then on the period, to the callback.
  EXPECT_EQ(gThreadTicks, (std::vector<int64_t>{1000, 1100, 1200}));
}

TEST_F(MessageQueue, QuitComesAfterPostedMessagesWithItsCode) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  std::vector<UINT> taken;
  MSG last = {};
  BOOL result = TRUE;
  headless::RunResult r = headless::Run([&] {
    PostMessageA(hwnd, WM_USER, 0, 0);
    PostQuitMessage(42);
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    while ((result = GetMessageA(&last, nullptr, 0, 0)) > 0) taken.push_back(last.message);
    return static_cast<int>(last.wParam);
  });
  EXPECT_EQ(r.exitCode, 42);
  EXPECT_EQ(result, FALSE);
  EXPECT_EQ(last.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(taken, (std::vector<UINT>{WM_USER, WM_USER + 1}));
}

TEST_F(MessageQueue, TimersCanBeResetAndKilled) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  EXPECT_EQ(SetTimer(hwnd, 7, 100, nullptr), 7u);
  headless::At(250, [&] { SetTimer(hwnd, 7, 300, nullptr); });  // same id: the period starts again
  headless::At(900, [&] { KillTimer(hwnd, 7); });
  std::vector<int64_t> ticks;
  headless::RunResult r = headless::Run([&] {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER) {
        EXPECT_EQ(msg.wParam, 7u);
        ticks.push_back(headless::NowMs());
      }
      DispatchMessageA(&msg);
    }
    return 0;
  });
  EXPECT_EQ(r.reason, headless::EndReason::kScriptExhausted) << r.message;
  EXPECT_EQ(ticks, (std::vector<int64_t>{100, 200, 550, 850}));
  EXPECT_FALSE(KillTimer(hwnd, 7));
}

TEST_F(MessageQueue, ADestroyedWindowTakesItsTimersAndMessagesWithIt) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  SetTimer(hwnd, 1, 100, nullptr);
  PostMessageA(hwnd, WM_USER, 0, 0);
  DestroyWindow(hwnd);
  headless::RunResult r = RunMessageLoop();
  EXPECT_EQ(r.reason, headless::EndReason::kScriptExhausted) << r.message;
  EXPECT_EQ(CountOf(hwnd, WM_USER), 0);
  EXPECT_EQ(CountOf(hwnd, WM_TIMER), 0);
}

}  // namespace
}  // namespace layer_test
