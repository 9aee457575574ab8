// The program's entry: the window class, the square main window sized from the
// screen height, the control panel, and the message loop.
#include "platform/win32.h"

#include "app/control_panel.h"
#include "app/main_window.h"
#include "render/fatal_error.h"
#include "render/float_to_int.h"
#include "render/scene.h"
#include "resources/resource_ids.h"

namespace {

const char* const kWindowClassName = "OpenGL";
const char* const kWindowTitle = " Kelvane ";
const int kWindowX = 10;
const int kWindowY = 20;
const double kScreenFraction = 0.8;

bool RegisterMainWindowClass(HINSTANCE hInstance) {
  WNDCLASSA wc = {};
  // A private device context keeps its palette selected for the window's whole life.
  wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_KELVANE));  // our own icon, from our own module
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // nothing is erased before a paint
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = kWindowClassName;
  return RegisterClassA(&wc) != 0;
}

// 0.8 of the screen height, truncated toward zero (614.4 becomes 614).
int SideFromScreenHeight() {
  return TruncateToInt32(GetSystemMetrics(SM_CYSCREEN) * kScreenFraction);
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nShowCmd) {
  if (!RegisterMainWindowClass(hInstance)) ExitWithError(nullptr, "RegisterClass failed");

  // Both sides come from the screen height: the window is square.
  windowWidth = SideFromScreenHeight();
  windowHeight = SideFromScreenHeight();

  // The whole set-up runs inside the creation message, before this returns.
  HWND hwnd = CreateWindowExA(0, kWindowClassName, kWindowTitle,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                              kWindowX, kWindowY, windowWidth, windowHeight,
                              nullptr, nullptr, hInstance, nullptr);
  if (hwnd == nullptr) ExitWithError(nullptr, "CreateWindow failed");

  ShowWindow(hwnd, nShowCmd);
  UpdateWindow(hwnd);  // the first frame is drawn here, before any tick

  // The panel is optional: without it the program still plays.
  CreateDialogParamA(hInstance, kControlPanelTemplate, hwnd, ControlDlgProc, 0);

  MSG msg = {};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
