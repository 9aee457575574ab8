// A small program written as plain Win32 code: a window drawing with OpenGL
// on every timer tick, a modeless control panel from its own dialog
// template, Esc to quit. Its WinMain runs unchanged on the headless back-end.
#pragma once

#include "platform/win32.h"

// The panel's controls.
constexpr int kDemoPause = 101;
constexpr int kDemoRestart = 102;
constexpr WORD kDemoIcon = 1;

// What the test reads: the steps drawn since the start or the last restart,
// and whether the animation is paused.
extern int demoStep;
extern int demoPaused;
