// The window-system layer on the headless back-end: the cost of a message
// through the queue, and of a timer tick through the wait.
#include <benchmark/benchmark.h>

#include "platform/headless/headless.h"
#include "platform/win32.h"

namespace {

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static int64_t handled = 0;
  if (msg == WM_USER || msg == WM_TIMER) {
    benchmark::DoNotOptimize(++handled);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND StartWindow() {
  headless::Reset();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BenchWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "BenchWindow", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// PostMessageA, GetMessageA, TranslateMessage and DispatchMessageA for one message.
void BM_PostGetDispatch(benchmark::State& state) {
  HWND hwnd = StartWindow();
  headless::Run([&] {
    MSG msg;
    for (auto _ : state) {
      PostMessageA(hwnd, WM_USER, 0, 0);
      GetMessageA(&msg, nullptr, 0, 0);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return 0;
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostGetDispatch);

// A 10 ms timer for ten virtual seconds: 1000 waits and ticks.
void BM_ThousandTimerTicks(benchmark::State& state) {
  for (auto _ : state) {
    HWND hwnd = StartWindow();
    SetTimer(hwnd, 1, 10, nullptr);
    headless::StopAtTime(10005);
    headless::Run([] {
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
      return 0;
    });
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandTimerTicks);

}  // namespace
