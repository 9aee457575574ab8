// Destroyed windows, released device contexts and deleted rendering contexts
// are freed once the program's message loop asks for its next message, so the
// layer's memory stays flat however many are made and dropped; their handles
// stay stale for good.
#include <algorithm>

#include "platform/core/core.h"
#include "tests/platform/core/core_test_support.h"
#include "tests/support/heap_usage.h"

namespace layer_test {
namespace {

using DeadObjects = LayerTest;

// Every tick makes and drops what a running program makes and drops: device
// contexts for painting (plain windows get a new one each time), a child
// window now and then, and a rendering context less often.
class Churner {
 public:
  void Start() {
    RegisterLoggingClass("Own", CS_OWNDC);
    plain_ = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 150);
    drawn_ = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 230, 20, 200, 150, nullptr, "Own");
    ASSERT_NE(StartGL(drawn_, &drawnDC_), nullptr);
    SetTimer(plain_, 1, 10, nullptr);
  }
  void Tick() {
    ++ticks_;
    gLog.clear();  // the tests' log is not the layer's memory
    for (int i = 0; i < 3; ++i) ReleaseDC(plain_, GetDC(plain_));
    InvalidateRect(plain_, nullptr, TRUE);
    UpdateWindow(plain_);  // BeginPaint and EndPaint: another context made and released
    if (ticks_ % 10 == 0) DestroyWindow(CreateLogged(WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, plain_));
    if (ticks_ % 50 == 0) {
      HGLRC extra = wglCreateContext(drawnDC_);
      wglDeleteContext(extra);
    }
  }
  int ticks() const { return ticks_; }

 private:
  HWND plain_ = nullptr, drawn_ = nullptr;
  HDC drawnDC_ = nullptr;
  int ticks_ = 0;
};

TEST_F(DeadObjects, TheLayersMemoryStaysFlatOverManyEvents) {
  headless::Config config;
  config.idleLimitMs = int64_t{1} << 40;  // ticks that draw nothing are the whole run
  Start(config);
  Churner churner;
  churner.Start();
  constexpr int kWarmUpTicks = 500;
  constexpr int kTicks = 12000;
  size_t atWarmUp = 0, atEnd = 0;
  gHook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg != WM_TIMER) return false;
    churner.Tick();
    if (churner.ticks() == kWarmUpTicks) atWarmUp = test_support::HeapBytesInUse();
    if (churner.ticks() == kTicks) {
      atEnd = test_support::HeapBytesInUse();
      PostQuitMessage(0);
    }
    return true;
  };
  const headless::RunResult r = RunMessageLoop();
  ASSERT_EQ(r.reason, headless::EndReason::kReturned) << r.message;
  // Keeping every dropped object would take some 70 000 of them here, several MB.
  constexpr size_t kGenerousBound = 1u << 20;
  EXPECT_LT(atEnd > atWarmUp ? atEnd - atWarmUp : 0, kGenerousBound)
      << "the heap grew from " << atWarmUp << " to " << atEnd << " bytes over " << kTicks - kWarmUpTicks
      << " ticks";
}

TEST_F(DeadObjects, HandlesStayStaleAfterTheirObjectsAreFreed) {
  RegisterLoggingClass("Own", CS_OWNDC);
  HWND live = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 200, nullptr, "Own");
  HDC liveDC = nullptr;
  HGLRC liveContext = StartGL(live, &liveDC);
  ASSERT_NE(liveContext, nullptr);
  HWND gone = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 200, nullptr, "Own");
  HDC goneOwnDC = nullptr;
  HGLRC goneContext = StartGL(gone, &goneOwnDC);
  ASSERT_NE(goneContext, nullptr);
  HDC released = GetDC(nullptr);  // the screen's
  ASSERT_NE(released, nullptr);

  // Dropped inside a window procedure; freed only when the loop asks again.
  gHook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (hwnd != live || msg != WM_USER) return false;
    wglMakeCurrent(liveDC, liveContext);
    EXPECT_TRUE(wglDeleteContext(goneContext));
    EXPECT_TRUE(DestroyWindow(gone));
    EXPECT_EQ(ReleaseDC(nullptr, released), 1);
    PostMessageA(live, WM_USER + 1, 0, 0);
    return true;
  };
  int checked = 0;
  const headless::RunResult r = RunMessageLoop([&] {
    PostMessageA(live, WM_USER, 0, 0);
    headless::When([&] { return CountOf(live, WM_USER + 1) > 0; },
                   [&] {
                     // New objects after the old ones were freed get new handles.
                     HWND fresh = CreateLogged(WS_OVERLAPPEDWINDOW, 0, 0, 50, 50);
                     HDC freshDC = GetDC(fresh);
                     EXPECT_NE(fresh, gone);
                     EXPECT_NE(freshDC, released);
                     EXPECT_NE(freshDC, goneOwnDC);
                     EXPECT_FALSE(IsWindow(gone));
                     EXPECT_FALSE(ShowWindow(gone, SW_SHOW));
                     EXPECT_EQ(ReleaseDC(nullptr, released), 0);
                     EXPECT_EQ(ReleaseDC(gone, goneOwnDC), 0);
                     EXPECT_FALSE(SwapBuffers(goneOwnDC));
                     EXPECT_FALSE(wglMakeCurrent(liveDC, goneContext));
                     EXPECT_TRUE(wglMakeCurrent(liveDC, liveContext));
                     EXPECT_FALSE(wglDeleteContext(goneContext));
                     ++checked;
                     PostQuitMessage(0);
                   });
  });
  ASSERT_EQ(r.reason, headless::EndReason::kReturned) << r.message;
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(IsWindowVisible(live));
}

// A window procedure that destroys its own window, deletes a rendering
// context and releases a device context, then runs a message loop of its own
// (as a program does under a message box): the layer up the stack may still
// hold those objects, so nothing of them is freed before the procedure
// returns. The objects are read through the layer's own pointers after the
// inner loop: under AddressSanitizer a free would be a use after free.
template <typename T>
bool Holds(const std::vector<std::unique_ptr<T>>& dead, const T* object) {
  return std::any_of(dead.begin(), dead.end(), [&](const std::unique_ptr<T>& d) { return d.get() == object; });
}

TEST_F(DeadObjects, NothingIsFreedWhileAWindowProcedureRunsANestedLoop) {
  RegisterLoggingClass("Own", CS_OWNDC);
  HWND outer = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 200);
  HWND victim = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 230, 20, 200, 200, nullptr, "Own");
  HDC victimDC = nullptr;
  HGLRC context = StartGL(victim, &victimDC);
  ASSERT_NE(context, nullptr);
  SetTimer(outer, 1, 30, nullptr);
  const layer::Core& core = layer::TheCore();

  int innerTicks = 0, checked = 0;
  bool heldDuringLoop = true;
  gHook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TIMER) {
      ++innerTicks;
      return true;
    }
    if (hwnd != victim || msg != WM_USER) return false;
    layer::Window* window = layer::FindWindow(victim);
    layer::RenderingContext* rc = layer::FindContext(context);
    HDC screen = GetDC(nullptr);
    layer::DeviceContext* dc = layer::FindDC(screen);
    EXPECT_TRUE(window != nullptr && rc != nullptr && dc != nullptr);
    if (window == nullptr || rc == nullptr || dc == nullptr) return true;
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_TRUE(DestroyWindow(victim));
    // The inner loop: the program's own message and paints, then ticks
    // until the third.
    PostMessageA(outer, WM_USER + 1, 0, 0);
    MSG m = {};
    while (innerTicks < 3 && GetMessageA(&m, nullptr, 0, 0) > 0) {
      heldDuringLoop = heldDuringLoop && Holds(core.deadWindows, window) && Holds(core.deadContexts, rc) &&
                       Holds(core.deadDCs, dc);
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    // Still the layer's objects, marked dead, after the inner loop.
    EXPECT_FALSE(window->alive);
    EXPECT_EQ(window->handle, victim);
    EXPECT_EQ(rc->handle, context);
    EXPECT_TRUE(dc->released);
    EXPECT_FALSE(IsWindow(victim));
    ++checked;
    PostMessageA(outer, WM_USER + 2, 0, 0);
    return true;
  };
  bool freedAfterwards = false;
  const headless::RunResult r = RunMessageLoop([&] {
    PostMessageA(victim, WM_USER, 0, 0);
    headless::When([&] { return CountOf(outer, WM_USER + 2) > 0; },
                   [&] {
                     // Back in the program's own loop, with no procedure running.
                     freedAfterwards = core.deadWindows.empty() && core.deadContexts.empty() && core.deadDCs.empty();
                     PostQuitMessage(0);
                   });
  });
  ASSERT_EQ(r.reason, headless::EndReason::kReturned) << r.message;
  EXPECT_EQ(checked, 1);
  EXPECT_GE(innerTicks, 3) << "the inner loop dispatched";
  EXPECT_TRUE(heldDuringLoop) << "freed while the window procedure ran";
  EXPECT_TRUE(freedAfterwards);
}

}  // namespace
}  // namespace layer_test
