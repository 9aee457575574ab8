// The main window: its procedure, with the set-up sequence and the animation clock.
#pragma once

#include "platform/win32.h"

// Window procedure of the main window (class "OpenGL").
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
