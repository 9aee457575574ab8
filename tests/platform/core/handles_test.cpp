// Calls with a null, stale or wrong-kind handle fail as the platform says
// (0, FALSE or null) and touch nothing.
#include <functional>

#include "tests/platform/core/core_test_support.h"

namespace layer_test {
namespace {

using Handles = LayerTest;

struct BadHandles {
  const char* what;
  HWND hwnd;
  HDC hdc;
  HGLRC context;
  HPALETTE palette;
};

TEST_F(Handles, NullStaleAndWrongKindHandlesFailCleanly) {
  RegisterLoggingClass("Own", CS_OWNDC);
  HWND live = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 200, nullptr, "Own");
  HDC liveDC = nullptr;
  HGLRC liveContext = StartGL(live, &liveDC);
  ASSERT_NE(liveContext, nullptr);
  HPALETTE livePalette = CreatePalette(nullptr);
  EXPECT_EQ(livePalette, nullptr);  // no description: no palette

  HWND gone = CreateLogged(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 200, nullptr, "Own");
  HDC goneDC = nullptr;
  HGLRC goneContext = StartGL(gone, &goneDC);
  wglMakeCurrent(liveDC, liveContext);
  ASSERT_TRUE(wglDeleteContext(goneContext));
  ASSERT_TRUE(DestroyWindow(gone));
  HWND plain = CreateLogged(WS_OVERLAPPEDWINDOW, 10, 20, 200, 200);
  HDC releasedDC = GetDC(plain);
  ASSERT_EQ(ReleaseDC(plain, releasedDC), 1);

  const BadHandles cases[] = {
      {"null", nullptr, nullptr, nullptr, nullptr},
      {"stale", gone, goneDC, goneContext, nullptr},
      {"released", nullptr, releasedDC, nullptr, nullptr},
      {"wrong kind", reinterpret_cast<HWND>(liveDC), reinterpret_cast<HDC>(live), reinterpret_cast<HGLRC>(live),
       reinterpret_cast<HPALETTE>(liveContext)},
      {"made up", reinterpret_cast<HWND>(0x1235), reinterpret_cast<HDC>(0x5679), reinterpret_cast<HGLRC>(0x777),
       reinterpret_cast<HPALETTE>(0x999)},
  };
  const PIXELFORMATDESCRIPTOR request = WindowRequest();
  for (const BadHandles& c : cases) {
    SCOPED_TRACE(c.what);
    RECT r = {1, 2, 3, 4};
    PAINTSTRUCT ps;
    char text[8];
    const size_t windowsBefore = headless::Windows().size();
    if (c.hwnd != nullptr || c.hdc == nullptr) {
      // Window handles (a null window means something else to some calls).
      EXPECT_FALSE(DestroyWindow(c.hwnd));
      EXPECT_FALSE(ShowWindow(c.hwnd, SW_SHOW));
      EXPECT_FALSE(UpdateWindow(c.hwnd));
      EXPECT_FALSE(SetWindowPos(c.hwnd, nullptr, 0, 0, 10, 10, 0));
      EXPECT_FALSE(GetClientRect(c.hwnd, &r));
      EXPECT_FALSE(GetWindowRect(c.hwnd, &r));
      EXPECT_FALSE(ValidateRect(c.hwnd, nullptr));
      EXPECT_EQ(BeginPaint(c.hwnd, &ps), nullptr);
      EXPECT_FALSE(EndPaint(c.hwnd, &ps));
      EXPECT_FALSE(IsWindow(c.hwnd));
      EXPECT_FALSE(IsWindowVisible(c.hwnd));
      EXPECT_FALSE(IsIconic(c.hwnd));
      EXPECT_EQ(GetParent(c.hwnd), nullptr);
      EXPECT_FALSE(SetWindowTextA(c.hwnd, "x"));
      EXPECT_EQ(GetWindowTextA(c.hwnd, text, sizeof text), 0);
      EXPECT_EQ(SendMessageA(c.hwnd, WM_CLOSE, 0, 0), 0);
      EXPECT_EQ(DefWindowProcA(c.hwnd, WM_CLOSE, 0, 0), 0);
      EXPECT_FALSE(KillTimer(c.hwnd, 1));
      EXPECT_FALSE(EndDialog(c.hwnd, 0));
      EXPECT_EQ(GetDlgItem(c.hwnd, 1), nullptr);
      if (c.hwnd != nullptr) {
        EXPECT_FALSE(InvalidateRect(c.hwnd, nullptr, TRUE));
        EXPECT_EQ(GetDC(c.hwnd), nullptr);
        EXPECT_EQ(SetTimer(c.hwnd, 1, 100, nullptr), 0u);
        EXPECT_FALSE(PostMessageA(c.hwnd, WM_USER, 0, 0));
        EXPECT_EQ(CreateLogged(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, c.hwnd), nullptr);
        EXPECT_EQ(CreateLogged(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, c.hwnd), nullptr);
        EXPECT_EQ(CreateDialogParamA(nullptr, "TESTPANEL", c.hwnd, LoggingDialogProc, 0), nullptr);
        EXPECT_EQ(MessageBoxA(c.hwnd, "text", "caption", MB_OK), 0);
        MSG msg;
        EXPECT_EQ(GetMessageA(&msg, c.hwnd, 0, 0), -1);
      }
    }
    // Device contexts.
    EXPECT_EQ(ReleaseDC(nullptr, c.hdc), 0);
    EXPECT_EQ(ChoosePixelFormat(c.hdc, &request), 0);
    EXPECT_FALSE(SetPixelFormat(c.hdc, 1, &request));
    EXPECT_EQ(GetPixelFormat(c.hdc), 0);
    PIXELFORMATDESCRIPTOR pfd;
    EXPECT_EQ(DescribePixelFormat(c.hdc, 1, sizeof pfd, &pfd), 0);
    EXPECT_EQ(SelectPalette(c.hdc, livePalette, FALSE), nullptr);
    EXPECT_EQ(RealizePalette(c.hdc), static_cast<UINT>(GDI_ERROR));
    EXPECT_FALSE(SwapBuffers(c.hdc));
    EXPECT_EQ(wglCreateContext(c.hdc), nullptr);
    EXPECT_FALSE(wglMakeCurrent(c.hdc, liveContext));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);  // a failed call leaves no context current
    ASSERT_TRUE(wglMakeCurrent(liveDC, liveContext));
    EXPECT_EQ(WindowFromDC(c.hdc), nullptr);
    // Rendering contexts and palettes.
    if (c.context != nullptr) {
      EXPECT_FALSE(wglMakeCurrent(liveDC, c.context));
      ASSERT_TRUE(wglMakeCurrent(liveDC, liveContext));
      EXPECT_FALSE(wglDeleteContext(c.context));
    }
    if (c.palette != nullptr) {
      EXPECT_EQ(SelectPalette(liveDC, c.palette, FALSE), nullptr);
      EXPECT_FALSE(UnrealizeObject(c.palette));
      EXPECT_FALSE(DeleteObject(c.palette));
    }
    // Nothing happened to what is alive.
    EXPECT_EQ(headless::Windows().size(), windowsBefore);
    EXPECT_EQ(wglGetCurrentContext(), liveContext);
    EXPECT_EQ(wglGetCurrentDC(), liveDC);
  }
  EXPECT_TRUE(IsWindowVisible(live));
  DrawSolid(liveDC, 10, 20, 30);
  EXPECT_EQ(headless::SwapCount(live), 1);
}

}  // namespace
}  // namespace layer_test
