#include "tests/platform/core/core_test_support.h"

#include <GL/gl.h>

#include <algorithm>

namespace layer_test {

std::vector<Logged> gLog;
Hook gHook;
Hook gDialogHook;

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  gLog.push_back(Logged{hwnd, msg, wParam, lParam});
  LRESULT result = 0;
  if (gHook && gHook(hwnd, msg, wParam, lParam, &result)) return result;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK LoggingDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  gLog.push_back(Logged{hwnd, msg, wParam, lParam});
  LRESULT result = 0;
  if (gDialogHook && gDialogHook(hwnd, msg, wParam, lParam, &result)) return result;
  return FALSE;
}

void RegisterLoggingClass(const char* name, UINT style, HBRUSH background) {
  WNDCLASSA wc = {};
  wc.style = style;
  wc.lpfnWndProc = LoggingProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  ASSERT_NE(RegisterClassA(&wc), 0) << name;
}

HWND CreateLogged(DWORD style, int x, int y, int width, int height, HWND parent, const char* className) {
  return CreateWindowExA(0, className, "logged", style, x, y, width, height, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& interesting) {
  std::vector<UINT> out;
  for (const Logged& l : gLog) {
    if (l.hwnd != hwnd) continue;
    if (interesting.empty() || std::find(interesting.begin(), interesting.end(), l.msg) != interesting.end())
      out.push_back(l.msg);
  }
  return out;
}

int CountOf(HWND hwnd, UINT msg) {
  return static_cast<int>(std::count_if(gLog.begin(), gLog.end(),
                                        [&](const Logged& l) { return l.hwnd == hwnd && l.msg == msg; }));
}

headless::RunResult RunMessageLoop(const std::function<void()>& before) {
  return headless::Run([&] {
    if (before) before();
    MSG msg = {};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
  });
}

HGLRC StartGL(HWND hwnd, HDC* hdc) {
  *hdc = GetDC(hwnd);
  const PIXELFORMATDESCRIPTOR request = WindowRequest();
  const int format = ChoosePixelFormat(*hdc, &request);
  if (format == 0 || !SetPixelFormat(*hdc, format, &request)) return nullptr;
  HGLRC context = wglCreateContext(*hdc);
  if (context == nullptr || !wglMakeCurrent(*hdc, context)) return nullptr;
  return context;
}

void DrawSolid(HDC hdc, int r, int g, int b) {
  glClearColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SwapBuffers(hdc);
}

void LayerTest::Start(const headless::Config& config) {
  gHook = nullptr;
  gDialogHook = nullptr;
  gLog.clear();
  headless::Reset(config);
  RegisterLoggingClass("Logged");
}

void LayerTest::TearDown() {
  gHook = nullptr;
  gDialogHook = nullptr;
  gLog.clear();
  headless::Reset();
}

}  // namespace layer_test
