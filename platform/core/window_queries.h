// What back-ends and test tools may read about the core's windows, and the
// few settings a back-end gives it. Not for the program.
#pragma once

#include <string>
#include <vector>

#include "platform/formats/icon_image.h"
#include "platform/win32.h"

namespace layer {

enum class WindowKind { kProgram, kDialog, kButton, kStatic, kMessageBox };

struct WindowInfo {
  HWND hwnd = nullptr;
  std::string className;
  std::string title;  // in the ANSI code page (platform/formats/code_page.h)
  DWORD style = 0, exStyle = 0;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // top-level windows
  int id = 0;             // control id
  WindowKind kind = WindowKind::kProgram;
  RECT windowRect = {};   // screen coordinates
  RECT clientRect = {};   // screen coordinates
  bool visible = false;   // itself and every ancestor shown
  bool minimized = false, maximized = false;
  bool enabled = true;
  bool active = false;
  bool pressed = false;                // a button held down
  const IconImage* icon = nullptr;     // SS_ICON statics: the image shown
  const IconImage* classIcon = nullptr;  // the window class's icon (for a task bar), if any
  // Dialogs, message boxes and their controls: the font the controls' text is
  // drawn in (an empty face: the system font).
  std::string fontFace;
  int fontPoints = 0;
  int pixelFormat = 0;
};

bool GetWindowInfo(HWND hwnd, WindowInfo* info);
std::vector<HWND> TopLevelWindows();  // Z order, top first; visible or not
std::vector<HWND> ChildWindows(HWND parent);  // Z order, top first
// Every live window: top-level ones in Z order, each followed by its children.
std::vector<HWND> AllWindows();
// The pixel format set on a window (false when none).
bool WindowPixelFormat(HWND hwnd, PIXELFORMATDESCRIPTOR* format);
// The image of an icon handle (null for other handles).
const IconImage* IconOf(HICON icon);
// A colour of the classic theme (COLOR_BTNFACE, ...), as GetSysColor gives it.
COLORREF SystemColour(int index);

// What SW_SHOWDEFAULT stands for: the show command the process was started with.
void SetStartupShowCommand(int showCommand);

}  // namespace layer
