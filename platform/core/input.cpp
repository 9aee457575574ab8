// Input from the back-end: keys, the mouse button, frame commands, native
// moves and sizes, native windows lost, activation, palette focus and exposure.
#include <cctype>

#include "platform/core/core.h"
#include "platform/core/input.h"

namespace layer {

namespace {

constexpr LPARAM kKeyUpFlags = static_cast<LPARAM>(0xC0000000u);  // previous state down, transition up

// True when input may reach the window: it and its top-level window exist
// and are enabled (a window under a modal box is disabled).
bool TakesInput(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  Window* root = FindWindow(RootOf(hwnd));
  return w != nullptr && root != nullptr && w->enabled && root->enabled && ReallyVisible(*w);
}

LPARAM ClientPoint(HWND hwnd, POINT screen) {
  Window* w = FindWindow(hwnd);
  RECT client = ClientScreenRect(*w);
  return MAKELPARAM(screen.x - client.left, screen.y - client.top);
}

}  // namespace

WPARAM VirtualKeyForCharacter(int character) {
  switch (character) {
    case 27: return VK_ESCAPE;
    case '\r':
    case '\n': return VK_RETURN;
    case '\t': return VK_TAB;
    case 8: return 0x08;  // VK_BACK
    case ' ': return 0x20;  // VK_SPACE
    default: break;
  }
  if (character >= 'a' && character <= 'z') return static_cast<WPARAM>(std::toupper(character));
  if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9'))
    return static_cast<WPARAM>(character);
  return 0;
}

void InputKey(HWND target, WPARAM virtualKey, int character) {
  Core& core = TheCore();
  if (target == nullptr) target = core.focus != nullptr ? core.focus : core.active;
  if (!TakesInput(target)) return;
  const LPARAM lParam = 1;  // repeat count 1
  PostInput(target, WM_KEYDOWN, virtualKey, lParam, character);
  PostInput(target, WM_KEYUP, virtualKey, lParam | kKeyUpFlags, 0);
}

void InputMouseButton(POINT screen, bool down) {
  Core& core = TheCore();
  if (!down) {
    // The release goes where the press went (the implicit capture).
    HWND captured = core.mouseCapture;
    core.mouseCapture = nullptr;
    if (FindWindow(captured) != nullptr)
      PostInput(captured, WM_LBUTTONUP, 0, ClientPoint(captured, screen), 0);
    return;
  }
  HWND topLevel = nullptr;
  HWND hit = WindowAtScreenPoint(screen, &topLevel);
  if (hit == nullptr) return;
  Window* root = FindWindow(topLevel);
  if (root == nullptr || !root->enabled) return;  // e.g. under an open message box
  if (core.active != topLevel) Activate(topLevel, WA_CLICKACTIVE);
  Window* w = FindWindow(hit);
  if (w == nullptr || !w->enabled || !TakesInput(hit)) return;
  if (!Contains(ClientScreenRect(*w), screen)) return;  // the frame or caption: activation only
  core.mouseCapture = hit;
  PostInput(hit, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(hit, screen), 0);
}

void InputSysCommand(HWND hwnd, WPARAM command) {
  if (!TakesInput(hwnd) && command != SC_RESTORE) return;
  PostInput(hwnd, WM_SYSCOMMAND, command, 0, 0);
}

void InputNativeResize(HWND hwnd, int width, int height) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || w->minimized) return;
  SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InputNativeMove(HWND hwnd, int x, int y) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || w->minimized) return;
  SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InputNativeDestroyed(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || !IsTopLevel(*w)) return;
  if (w->builtin == Builtin::kDialog && !w->messageBox) {
    ShowWindow(hwnd, SW_HIDE);
    return;
  }
  PostInput(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0, 0);
}

void InputActivate(HWND hwnd) {
  if (!TakesInput(hwnd)) return;
  Activate(hwnd, WA_CLICKACTIVE);
}

void InputPaletteFocus(HWND hwnd) {
  if (!PaletteScreen() || FindWindow(hwnd) == nullptr) return;
  CallWindow(hwnd, WM_QUERYNEWPALETTE, 0, 0);
}

void InputPaletteChangedElsewhere() {
  if (!PaletteScreen()) return;
  Core& core = TheCore();
  core.systemPaletteOwner = 0;  // the next foreground realisation takes it back
  SendPaletteChanged(core.desktop);
}

void InputExpose(HWND hwnd, const RECT& clientArea) {
  if (Window* w = FindWindow(hwnd)) InvalidateClient(*w, &clientArea, true);
}

}  // namespace layer
