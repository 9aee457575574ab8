// The control panel: a modeless dialog owned by the main window.
#pragma once

#include "platform/win32.h"

// Name of the panel's dialog template (found without regard to case).
extern const char* const kControlPanelTemplate;

// Dialog procedure of the panel: restart, pause/resume, and the hidden zoom and pan commands.
INT_PTR CALLBACK ControlDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
