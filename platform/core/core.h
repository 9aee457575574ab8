// The layer core's own state and the helpers its files share. Not for the
// program: it sees only platform/win32.h.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/core/window_queries.h"
#include "platform/formats/icon_image.h"
#include "platform/win32.h"

namespace layer {

// What draws a window's contents when the program does not.
enum class Builtin { kNone, kDialog, kButton, kStatic, kDesktop };

struct WindowClass {
  std::string name;  // as registered; compared without regard to case
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  Builtin builtin = Builtin::kNone;
};

struct Window {
  HWND handle = nullptr;
  const WindowClass* windowClass = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  std::string title;
  HWND parent = nullptr;  // WS_CHILD windows only
  HWND owner = nullptr;   // top-level windows only
  int id = 0;             // control id (children)
  HINSTANCE instance = nullptr;

  // Window rectangle: screen coordinates for a top-level window, the
  // parent's client coordinates for a child.
  RECT rect = {};
  RECT restoredRect = {};  // while minimised or maximised
  bool minimized = false, maximized = false;
  bool visible = false;    // WS_VISIBLE
  bool enabled = true;
  bool hiddenWithOwner = false;  // hidden because its owner was minimised

  // Update region, kept as its bounding rectangle in client coordinates.
  bool invalid = false;
  RECT update = {};
  bool eraseNeeded = false;
  bool inPaint = false;

  HDC ownDC = nullptr;  // CS_OWNDC
  int pixelFormat = 0;

  std::vector<HWND> children;  // Z order, top first

  // Dialogs (and message boxes).
  DLGPROC dialogProc = nullptr;
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;
  LPARAM dialogInitParam = 0;
  bool messageBox = false;
  bool ownerDisabledByBox = false;

  // Controls.
  Builtin builtin = Builtin::kNone;
  bool pressed = false;
  HICON icon = nullptr;  // SS_ICON statics
  // Dialogs and message boxes: the font of their controls' text.
  std::string fontFace;
  int fontPoints = 0;

  bool destroying = false;
  bool alive = true;
};

struct DeviceContext {
  HDC handle = nullptr;
  HWND window = nullptr;
  bool own = false;  // the window's CS_OWNDC context, lives with it
  HPALETTE selectedPalette = nullptr;
  bool forceBackground = false;
  std::vector<PALETTEENTRY> realised;  // what RealizePalette mapped last
  bool hasRealised = false;
  bool released = false;
};

struct RenderingContext {
  HGLRC handle = nullptr;
  int pixelFormat = 0;
  HWND window = nullptr;  // window it was created for
  std::unique_ptr<BackendContext> backend;
};

struct Palette {
  HPALETTE handle = nullptr;
  std::vector<PALETTEENTRY> entries;
  bool stock = false;
  bool realisedOnce = false;  // UnrealizeObject clears it
};

struct Icon {
  HICON handle = nullptr;
  IconImage image;
  bool cursor = false;
  bool stock = false;
};

struct Brush {
  HBRUSH handle = nullptr;
  COLORREF colour = 0;
  bool null = false;
  bool stock = false;
  int stockIndex = -1;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT periodMs;
  int64_t dueMs;
  TIMERPROC proc;
};

struct QueuedInput {
  MSG msg;
  int character;  // for key downs: what TranslateMessage produces (0 for none)
};

// All of the layer's state: one struct, reset as a whole.
struct Core {
  std::unique_ptr<Backend> backend;
  // Handles of every kind come from one counter and are never reused: a
  // handle that is in no live table is stale (or was never made), and no
  // record of it is needed to tell.
  uintptr_t nextHandle = 0x10000;
  std::map<uintptr_t, std::unique_ptr<Window>> windows;
  std::map<uintptr_t, std::unique_ptr<DeviceContext>> dcs;
  std::map<uintptr_t, std::unique_ptr<RenderingContext>> contexts;
  std::map<uintptr_t, std::unique_ptr<Palette>> palettes;
  std::map<uintptr_t, std::unique_ptr<Icon>> icons;
  std::map<uintptr_t, std::unique_ptr<Brush>> brushes;
  // Destroyed objects stay allocated until the message loop is next entered
  // with no window procedure running (or the next reset), so that a caller
  // up the stack that still holds one never touches freed memory.
  std::vector<std::unique_ptr<Window>> deadWindows;
  std::vector<std::unique_ptr<DeviceContext>> deadDCs;
  std::vector<std::unique_ptr<RenderingContext>> deadContexts;
  int callDepth = 0;  // window procedures and timer callbacks running now

  std::vector<std::unique_ptr<WindowClass>> classes;
  std::vector<HWND> topLevel;  // Z order, top first
  HWND desktop = nullptr;
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND mouseCapture = nullptr;

  std::deque<MSG> posted;
  std::deque<QueuedInput> input;
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimerId = 0x7FFF;
  WPARAM lastKeyVk = 0;
  int lastKeyChar = 0;

  HGLRC currentContext = nullptr;
  HDC currentDC = nullptr;

  HPALETTE defaultPalette = nullptr;
  // What the screen's palette currently holds: who realised it last.
  uintptr_t systemPaletteOwner = 0;
  std::vector<PALETTEENTRY> systemPalette;

  int messageBoxDepth = 0;
  int startupShowCommand = SW_SHOWNORMAL;
};

Core& TheCore();
Backend& TheBackend();  // aborts with a clear message when none is installed

// Handles.
uintptr_t NewHandleValue();
Window* FindWindow(HWND hwnd);  // null for null, stale or other kinds
DeviceContext* FindDC(HDC hdc);
RenderingContext* FindContext(HGLRC hglrc);
Palette* FindPalette(HPALETTE hpal);
Icon* FindIcon(HICON hicon);
Brush* FindBrush(HBRUSH hbrush);
// Frees destroyed objects when no caller can still hold one: only with no
// window procedure or timer callback running.
void FreeDeadObjects();

// Geometry (windows.cpp, metrics.cpp).
RECT FrameInsets(DWORD style, DWORD exStyle, bool isChild);  // thickness of each side
RECT ClientRectOf(const Window& w);         // client coordinates (0,0 at origin)
RECT ClientScreenRect(const Window& w);     // the client area in screen coordinates
RECT WindowScreenRect(const Window& w);
bool IsTopLevel(const Window& w);
bool ReallyVisible(const Window& w);        // itself and every ancestor visible
HWND RootOf(HWND hwnd);
int Width(const RECT& r);
int Height(const RECT& r);
bool EmptyRect(const RECT& r);
RECT Intersect(const RECT& a, const RECT& b);
RECT Union(const RECT& a, const RECT& b);
RECT Offset(const RECT& r, int dx, int dy);
bool Contains(const RECT& r, POINT p);

// Windows (windows.cpp).
void SetWindowPlacement(HWND hwnd, const RECT& newRect, UINT swpFlags);
void Activate(HWND hwnd, int how);
void BringToTop(HWND hwnd);
void NotifyBackend(HWND hwnd, unsigned changes);
HWND WindowAtScreenPoint(POINT p, HWND* topLevelOut);
const WindowClass* FindWindowClass(const char* name);
const WindowClass* AddClass(const WindowClass& cls);
HWND CreateWindowInternal(DWORD exStyle, const WindowClass* cls, LPCSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Painting (paint.cpp).
void InvalidateClient(Window& w, const RECT* rect, bool erase);
void ExposeScreenArea(const RECT& area, HWND below);
void ValidateAll(Window& w);
HDC GetOwnOrNewDC(Window& w);
void DropWindowDCs(HWND hwnd);
bool FillBackground(Window& w, HDC hdc);

// Messages (messages.cpp).
// Calls into the program (window procedures, timer callbacks) go through this
// count, which tells FreeDeadObjects whether any caller may hold an object.
class ProgramCall {
 public:
  ProgramCall() { ++TheCore().callDepth; }
  ~ProgramCall() { --TheCore().callDepth; }
  ProgramCall(const ProgramCall&) = delete;
  ProgramCall& operator=(const ProgramCall&) = delete;
};
LRESULT CallWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void RemoveWindowMessages(HWND hwnd);
void KillWindowTimers(HWND hwnd);
void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int character);

// Dialogs (dialogs.cpp).
void RegisterBuiltinClasses();
LRESULT DefDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
int RunModalLoop(HWND box);  // message box loop; returns the box's result

// GDI and WGL (gdi_gl.cpp).
void ReleaseWindowGL(HWND hwnd);
void ResetGL();
void SendPaletteChanged(HWND cause);
bool PaletteScreen();

// Resources (resources.cpp).
HINSTANCE ModuleInstance();
bool FindModuleResource(HINSTANCE instance, LPCSTR type, LPCSTR name, const uint8_t** data, size_t* size);
HICON LoadIconResource(HINSTANCE instance, LPCSTR name, int size);
HICON StockIcon();

// Fresh state (core.cpp): drops everything, keeps the back-end.
void ResetCoreState();

}  // namespace layer
