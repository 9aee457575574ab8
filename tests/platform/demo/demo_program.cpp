// The demo program: window class, window, timer, OpenGL painting through
// wglCreateContext, a modeless dialog, Esc to quit.
#include "tests/platform/demo/demo_program.h"

#include <GL/gl.h>

int demoStep = 0;
int demoPaused = 0;

namespace {

const char* const kClassName = "DemoGL";
const char* const kNoteClassName = "DemoNote";
const UINT_PTR kTimerId = 1;
const UINT_PTR kRestoreTimerId = 2;
const UINT kTimerPeriodMs = 40;

HDC demoDC = nullptr;
HGLRC demoRC = nullptr;
bool restoreArmed = false;

void DrawScene(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  glViewport(0, 0, client.right, client.bottom);
  glClearColor(kDemoClear[0] / 255.0f, kDemoClear[1] / 255.0f, kDemoClear[2] / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(static_cast<float>(demoStep) * 6.0f, 0.0f, 0.0f, 1.0f);
  glBegin(GL_QUADS);
  glColor3f(1.0f, 0.8f, 0.1f);
  glVertex2f(-0.5f, -0.5f);
  glColor3f(0.1f, 0.9f, 0.3f);
  glVertex2f(0.5f, -0.5f);
  glColor3f(0.2f, 0.4f, 1.0f);
  glVertex2f(0.5f, 0.5f);
  glColor3f(0.9f, 0.1f, 0.6f);
  glVertex2f(-0.5f, 0.5f);
  glEnd();
  glFlush();
  SwapBuffers(demoDC);
}

bool SetUpPixelFormat(HWND hwnd, HDC hdc) {
  PIXELFORMATDESCRIPTOR pfd = {};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(hdc, &pfd);
  if (format == 0 || !SetPixelFormat(hdc, format, &pfd)) {
    MessageBoxA(hwnd, "No pixel format for OpenGL", "Demo", MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

LRESULT CALLBACK DemoWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetTimer(hwnd, kTimerId, kTimerPeriodMs, nullptr);
      demoDC = GetDC(hwnd);
      if (!SetUpPixelFormat(hwnd, demoDC)) return -1;
      demoRC = wglCreateContext(demoDC);
      wglMakeCurrent(demoDC, demoRC);
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED && restoreArmed) {
        restoreArmed = false;
        SetTimer(hwnd, kRestoreTimerId, kDemoRestoreDelayMs, nullptr);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kRestoreTimerId) {
        KillTimer(hwnd, kRestoreTimerId);
        ShowWindow(hwnd, SW_RESTORE);
        SetWindowTextA(hwnd, kDemoTitle);
        return 0;
      }
      if (!demoPaused && demoRC != nullptr) {
        ++demoStep;
        DrawScene(hwnd);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      if (demoRC != nullptr) DrawScene(hwnd);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CHAR:
      if (wParam == 27) {
        DestroyWindow(hwnd);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (demoRC != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(demoRC);
        demoRC = nullptr;
      }
      ReleaseDC(hwnd, demoDC);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK DemoPanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kDemoPause) demoPaused = !demoPaused;
      if (LOWORD(wParam) == kDemoRestoreLater) {
        restoreArmed = true;
        SetWindowTextA(GetParent(hwnd), kDemoArmedTitle);
      }
      if (LOWORD(wParam) == kDemoRestart) {
        demoStep = 0;
        DrawScene(GetParent(hwnd));
      }
      break;
    case WM_CLOSE:
      EndDialog(hwnd, 0);
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nShowCmd) {
  demoStep = 0;
  demoPaused = 0;
  demoDC = nullptr;
  demoRC = nullptr;
  restoreArmed = false;

  WNDCLASSA wc = {};
  wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DemoWndProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(kDemoIcon));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc)) return 1;
  // The note: a plain window that paints nothing but its class brush.
  WNDCLASSA note = {};
  note.lpfnWndProc = DefWindowProcA;
  note.hInstance = hInstance;
  note.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  note.hbrBackground = CreateSolidBrush(RGB(200, 120, 40));
  note.lpszClassName = kNoteClassName;
  if (!RegisterClassA(&note)) return 1;

  HWND hwnd = CreateWindowExA(0, kClassName, kDemoTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 320, 260,
                              nullptr, nullptr, hInstance, nullptr);
  if (hwnd == nullptr) return 1;
  ShowWindow(hwnd, nShowCmd);
  UpdateWindow(hwnd);
  CreateDialogParamA(hInstance, "DemoPanel", hwnd, DemoPanelProc, 0);
  // Over the main window's lower right part, on top at the start.
  HWND noteWindow = CreateWindowExA(0, kNoteClassName, kDemoNoteTitle, WS_OVERLAPPEDWINDOW, 260, 200, 240, 180,
                                    nullptr, nullptr, hInstance, nullptr);
  if (noteWindow != nullptr) ShowWindow(noteWindow, SW_SHOWNORMAL);

  MSG msg = {};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
