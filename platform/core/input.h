// Input from a back-end into the core's queue, as a user would give it.
// Each call may send messages to the program's windows at once (activation,
// palette messages) and queues the input messages that GetMessageA then
// returns. Input for a disabled window (e.g. the owner of an open message
// box) is dropped, as the platform drops it.
#pragma once

#include "platform/win32.h"

namespace layer {

// A key pressed and released in `target` (null: the window with the keyboard
// focus). `character` is what TranslateMessage makes of the key press (0 for
// none): e.g. (VK_ESCAPE, 27), ('A', 'a').
void InputKey(HWND target, WPARAM virtualKey, int character);

// The virtual key of a character typed on a plain keyboard (27 -> VK_ESCAPE,
// 'a' -> 'A', '\r' -> VK_RETURN), 0 when there is none.
WPARAM VirtualKeyForCharacter(int character);

// The left mouse button pressed or released at a point in screen
// coordinates. A press activates the window's top-level window.
void InputMouseButton(POINT screen, bool down);

// A system command from the window's frame: SC_CLOSE (the close box),
// SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE.
void InputSysCommand(HWND hwnd, WPARAM command);

// The window's frame was dragged to a new outer size or position.
void InputNativeResize(HWND hwnd, int width, int height);
void InputNativeMove(HWND hwnd, int x, int y);

// Another client destroyed the window's native window. A dialog the layer
// draws is hidden (the program may show it again); any other top-level
// window is closed as by its close box, even where an open message box
// disables it (it cannot be reached any other way).
void InputNativeDestroyed(HWND hwnd);

// The window was activated by the user (e.g. a click on its caption).
void InputActivate(HWND hwnd);

// Palette screens only (ignored on true-colour ones): the colormap focus went
// to `hwnd` (WM_QUERYNEWPALETTE), or another client changed the screen's
// palette (WM_PALETTECHANGED to every top-level window).
void InputPaletteFocus(HWND hwnd);
void InputPaletteChangedElsewhere();

// Part of a window's client area was uncovered by something outside the
// layer and must be painted again.
void InputExpose(HWND hwnd, const RECT& clientArea);

}  // namespace layer
