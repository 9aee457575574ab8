// A small program written as plain Win32 code: a resizable window drawing
// with OpenGL on every timer tick, a modeless control panel from its own
// dialog template, a second plain window that overlaps the first, Esc to
// quit. Its WinMain runs unchanged on the headless back-end and, as an
// executable of its own, on X.
#pragma once

#include "platform/win32.h"

// The panel's controls.
constexpr int kDemoPause = 101;
constexpr int kDemoRestart = 102;
// Arms a restore: the next time the main window is minimised, the program
// restores it itself (ShowWindow(SW_RESTORE)) kDemoRestoreDelayMs later.
// While armed, the main window's title says so.
constexpr int kDemoRestoreLater = 103;
constexpr int kDemoRestoreDelayMs = 500;
constexpr WORD kDemoIcon = 1;

// What the test reads: the steps drawn since the start or the last restart,
// and whether the animation is paused.
extern int demoStep;
extern int demoPaused;

// The windows' titles and the main window's clear colour (0-255).
constexpr const char* kDemoTitle = "Demo";
constexpr const char* kDemoArmedTitle = "Demo (restores itself)";
constexpr const char* kDemoNoteTitle = "Demo note";
constexpr const char* kDemoPanelTitle = "Panel";
constexpr int kDemoClear[3] = {13, 13, 51};
