// Painting: UpdateWindow, BeginPaint and EndPaint, the redraw class styles,
// background brushes, and the areas that other windows uncover.
#include "tests/platform/core/core_test_support.h"

namespace layer_test {
namespace {

using Painting = LayerTest;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Paints through BeginPaint/EndPaint, keeping what BeginPaint reported.
struct PaintRecorder {
  std::vector<RECT> painted;
  std::vector<BOOL> erase;
  void Install() {
    gHook = [this](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
      if (msg != WM_PAINT) return false;
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      painted.push_back(ps.rcPaint);
      erase.push_back(ps.fErase);
      EndPaint(hwnd, &ps);
      *result = 0;
      return true;
    };
  }
};

TEST_F(Painting, UpdateWindowPaintsAtOnceOnlyWhileSomethingIsInvalid) {
  PaintRecorder recorder;
  recorder.Install();
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 300, 300);
  UpdateWindow(hwnd);  // hidden: nothing to paint
  EXPECT_EQ(CountOf(hwnd, WM_PAINT), 0);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  EXPECT_EQ(CountOf(hwnd, WM_PAINT), 0);  // showing only invalidates
  UpdateWindow(hwnd);
  ASSERT_EQ(CountOf(hwnd, WM_PAINT), 1);
  EXPECT_TRUE(SameRect(recorder.painted[0], RECT{0, 0, 292, 273}));
  UpdateWindow(hwnd);  // validated by BeginPaint
  EXPECT_EQ(CountOf(hwnd, WM_PAINT), 1);
  const RECT part = {10, 10, 20, 30};
  InvalidateRect(hwnd, &part, FALSE);
  UpdateWindow(hwnd);
  ASSERT_EQ(CountOf(hwnd, WM_PAINT), 2);
  EXPECT_TRUE(SameRect(recorder.painted[1], part));
  ValidateRect(hwnd, nullptr);
  InvalidateRect(hwnd, &part, FALSE);
  ValidateRect(hwnd, nullptr);
  UpdateWindow(hwnd);
  EXPECT_EQ(CountOf(hwnd, WM_PAINT), 2);
}

TEST_F(Painting, AWindowThatDoesNotValidateIsPaintedAgain) {
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  gHook = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    return msg == WM_PAINT;  // answered without BeginPaint
  };
  UpdateWindow(hwnd);
  UpdateWindow(hwnd);
  EXPECT_EQ(CountOf(hwnd, WM_PAINT), 2);
}

TEST_F(Painting, TheQueueGivesOnePaintPerInvalidation) {
  PaintRecorder recorder;
  recorder.Install();
  HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300);
  headless::At(100, [&] { InvalidateRect(hwnd, nullptr, FALSE); });
  headless::RunResult r = RunMessageLoop();
  EXPECT_EQ(r.reason, headless::EndReason::kScriptExhausted) << r.message;
  EXPECT_EQ(CountOf(hwnd, WM_PAINT), 2);  // after showing, after the invalidation
}

TEST_F(Painting, RedrawStylesInvalidateTheWholeClientOnASizeChange) {
  RegisterLoggingClass("Redraw", CS_HREDRAW | CS_VREDRAW);
  RegisterLoggingClass("WidthRedraw", CS_HREDRAW);
  struct Case {
    const char* className;
    int width, height;  // new outer size (from 300 x 300: client 292 x 273)
    bool painted;
    RECT area;
  };
  const Case cases[] = {
      {"Redraw", 350, 300, true, {0, 0, 342, 273}},
      {"Redraw", 250, 250, true, {0, 0, 242, 223}},
      {"Redraw", 300, 330, true, {0, 0, 292, 303}},
      {"Logged", 350, 300, true, {292, 0, 342, 273}},  // only the new strip
      {"Logged", 300, 330, true, {0, 273, 292, 303}},
      {"Logged", 250, 250, false, {}},
      {"WidthRedraw", 300, 330, true, {0, 273, 292, 303}},
      {"WidthRedraw", 310, 300, true, {0, 0, 302, 273}},
  };
  for (const Case& c : cases) {
    PaintRecorder recorder;
    recorder.Install();
    HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 300, nullptr, c.className);
    UpdateWindow(hwnd);
    recorder.painted.clear();
    SetWindowPos(hwnd, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow(hwnd);
    ASSERT_EQ(recorder.painted.size(), c.painted ? 1u : 0u) << c.className << " " << c.width << "x" << c.height;
    if (c.painted) {
      const RECT& p = recorder.painted[0];
      EXPECT_TRUE(SameRect(p, c.area)) << c.className << " " << c.width << "x" << c.height << ": " << p.left
                                       << "," << p.top << "," << p.right << "," << p.bottom;
    }
    DestroyWindow(hwnd);
  }
}

TEST_F(Painting, OnlyABackgroundBrushErases) {
  struct Case {
    const char* what;
    HBRUSH brush;
    uint8_t r, g, b;  // what the screen shows after the paint
    BOOL fErase;      // left to the painter
  };
  const Case cases[] = {
      {"no brush", nullptr, 200, 0, 0, TRUE},
      {"stock null brush", static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), 200, 0, 0, TRUE},
      {"white brush", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 255, 255, 255, FALSE},
      {"system colour", reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)), 212, 208, 200, FALSE},
      {"solid brush", CreateSolidBrush(RGB(1, 2, 3)), 1, 2, 3, FALSE},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Brush" + std::to_string(n++);
    RegisterLoggingClass(name.c_str(), CS_OWNDC, c.brush);
    PaintRecorder recorder;
    recorder.Install();
    HWND hwnd = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 120, 100, nullptr, name.c_str());
    UpdateWindow(hwnd);
    HDC hdc = nullptr;
    HGLRC context = StartGL(hwnd, &hdc);
    ASSERT_NE(context, nullptr) << c.what;
    DrawSolid(hdc, 200, 0, 0);
    recorder.erase.clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    ASSERT_EQ(recorder.erase.size(), 1u) << c.what;
    EXPECT_EQ(recorder.erase[0], c.fErase) << c.what;
    int width = 0, height = 0;
    std::vector<uint8_t> screen = headless::ScreenPicture(hwnd, &width, &height);
    ASSERT_EQ(width, 112) << c.what;
    ASSERT_EQ(height, 73) << c.what;
    size_t wrong = 0;
    for (size_t i = 0; i < screen.size(); i += 3) {
      if (screen[i] != c.r || screen[i + 1] != c.g || screen[i + 2] != c.b) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << c.what;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    DestroyWindow(hwnd);
  }
}

TEST_F(Painting, WhatAnotherWindowUncoversIsPaintedAgain) {
  PaintRecorder recorder;
  recorder.Install();
  HWND main = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 400, 400);  // client at (14, 43)
  HWND panel = CreateLogged(WS_POPUP | WS_VISIBLE, 100, 150, 200, 100, main);
  ASSERT_NE(panel, nullptr);
  UpdateWindow(main);
  UpdateWindow(panel);
  struct Step {
    const char* what;
    std::function<void()> action;
    RECT uncovered;  // in the main window's client coordinates
  };
  const Step steps[] = {
      {"panel moved away", [&] { SetWindowPos(panel, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       {86, 107, 286, 207}},
      {"panel hidden", [&] { ShowWindow(panel, SW_HIDE); }, {286, 257, 392, 357}},
      {"panel shown and moved partly", [&] {
         ShowWindow(panel, SW_SHOWNA);
         UpdateWindow(main);
         recorder.painted.clear();
         SetWindowPos(panel, nullptr, 350, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
       },
       {286, 257, 336, 357}},
  };
  for (const Step& s : steps) {
    recorder.painted.clear();
    s.action();
    recorder.painted.clear();
    UpdateWindow(main);
    ASSERT_EQ(recorder.painted.size(), 1u) << s.what;
    const RECT& p = recorder.painted[0];
    EXPECT_TRUE(SameRect(p, s.uncovered)) << s.what << ": " << p.left << "," << p.top << "," << p.right << ","
                                          << p.bottom;
  }
}

}  // namespace
}  // namespace layer_test
