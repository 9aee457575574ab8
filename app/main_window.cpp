#include "app/main_window.h"

#include <GL/glu.h>

#include "orbit/orbit.h"
#include "playback/playback_state.h"
#include "render/fatal_error.h"
#include "render/frame.h"
#include "render/scene.h"
#include "render/surface.h"

namespace {

// The animation clock.
const UINT_PTR kTimerId = 1;
const UINT kTimerPeriodMs = 100;
const int kLastDrawableIndex = 598;  // a frame drawn from 598 shows the last entry, 599
const int kClosureMinIndex = 100;
const double kClosureThreshold = 0.03;

const WPARAM kEscape = 27;

// A rendering context exists: every path that draws checks this first.
bool HaveContext() { return hRC != nullptr; }

// Gives up a half-made context before a failure is reported, so that the
// timer ticks that the message box delivers draw nothing.
void ReleaseContext() {
  if (!HaveContext()) return;
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(hRC);
  hRC = nullptr;
}

GLUquadric* NewQuadricOrExit(HWND hwnd) {
  GLUquadric* quadric = gluNewQuadric();
  if (quadric == nullptr) {
    ReleaseContext();
    ExitWithError(hwnd, "gluNewQuadric failed");
  }
  return quadric;
}

// The whole set-up of the program, in order: timer, device context, pixel
// format, palette, rendering context, scene, orbit, quadrics.
void OnCreate(HWND hwnd) {
  SetTimer(hwnd, kTimerId, kTimerPeriodMs, nullptr);
  hDC = GetDC(hwnd);
  SetupPixelFormat(hDC);
  SetupPalette(hDC);
  hRC = wglCreateContext(hDC);
  if (hRC == nullptr) ExitWithError(hwnd, "wglCreateContext failed");
  wglMakeCurrent(hDC, hRC);
  InitScene();
  InitOrbitParameters();
  SimulateOrbit();
  planetQuadric = NewQuadricOrExit(hwnd);
  sunQuadric = NewQuadricOrExit(hwnd);
}

// Back near the start after entry 100: hold the playback where it is. The
// squared differences are formed in double from the stored single values, and
// the y difference only when the x test passes.
bool OrbitClosedAt(int index) {
  // frameIndex never leaves the tables (a frame asked for at the end redraws
  // the last one), but the test must not read past them whatever it is given.
  if (index <= kClosureMinIndex || index >= kTableSize) return false;
  const double dx = static_cast<double>(trajectory[index].x) - trajectory[0].x;
  if (!(dx * dx < kClosureThreshold)) return false;
  const double dy = static_cast<double>(trajectory[index].y) - trajectory[0].y;
  return dy * dy < kClosureThreshold;
}

void OnTick() {
  if (!HaveContext()) return;
  if (frameIndex > kLastDrawableIndex) paused = 1;  // the end rule comes before the pause test
  if (OrbitClosedAt(frameIndex)) return;
  if (paused == 0) RenderFrame();
}

void OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  RenderFrame();
  EndPaint(hwnd, &ps);
}

// Reselects and realises the palette in the window's device context, then
// redraws with the colours it now has.
void RealisePaletteAndRedraw() {
  UnrealizeObject(hPalette);
  SelectPalette(hDC, hPalette, FALSE);
  RealizePalette(hDC);
  RenderFrame();
}

// The palette messages are answered only with a palette to realise and a
// context to redraw with; otherwise they get the default handling.
bool CanAnswerPaletteMessage() { return hPalette != nullptr && HaveContext(); }

void OnDestroy(HWND hwnd) {
  ReleaseContext();
  ReleaseDC(hwnd, hDC);
  hDC = nullptr;
  PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(hwnd);
      return 0;
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
    case WM_SIZE:
      if (!HaveContext()) break;
      // Back to the fixed size at the present position, whatever the sizing was.
      SetWindowPos(hwnd, HWND_TOP, 0, 0, windowWidth, windowHeight, SWP_NOMOVE);
      return 0;
    case WM_TIMER:
      OnTick();
      return 0;
    case WM_PAINT:
      if (!HaveContext()) break;
      OnPaint(hwnd);
      return 0;
    case WM_CHAR:
      if (wParam != kEscape) break;
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYNEWPALETTE:
      if (!CanAnswerPaletteMessage()) break;
      RealisePaletteAndRedraw();
      return TRUE;
    case WM_PALETTECHANGED:
      // A change this window caused itself needs no answer.
      if (!CanAnswerPaletteMessage() || reinterpret_cast<HWND>(wParam) == hwnd) break;
      RealisePaletteAndRedraw();
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}
