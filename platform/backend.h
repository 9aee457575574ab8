// The boundary between the layer's core and a back-end (a real display, or the
// headless one used by tests and the frame exporter).
//
// The core owns everything the program can see through the Win32 calls:
// windows, classes, the message queue, timers, painting, dialogs, message
// boxes, pixel-format choice and palettes. A back-end supplies the screen:
// its size and depth, native windows that follow the core's windows, input
// (delivered through platform/core/input.h), one GL context per
// wglCreateContext drawing into a surface of the window's client size, the
// buffer swap, and the wait for the next event or deadline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace layer {

// What changed about a window, for Backend::WindowChanged.
enum WindowChange : unsigned {
  kChangedPosition = 1u << 0,  // window rectangle moved
  kChangedSize = 1u << 1,      // window or client size
  kChangedVisible = 1u << 2,   // shown or hidden (IsWindowVisible may differ)
  kChangedTitle = 1u << 3,
  kChangedZOrder = 1u << 4,
  kChangedActive = 1u << 5,    // activated or deactivated
  kChangedState = 1u << 6,     // minimised, maximised, restored, enabled, pressed
};

struct MessageBoxInfo {
  HWND box = nullptr;    // the box's own window
  HWND owner = nullptr;  // as passed to MessageBoxA (may be null)
  std::string text;
  std::string caption;
  UINT type = 0;
  int defaultButton = IDOK;  // the id of the button Enter would press
};

// A back-end's rendering context; the core only holds it.
struct BackendContext {
  virtual ~BackendContext() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The screen.
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual int ScreenDepth() = 0;  // colour bits: 8 is a palette screen

  // Milliseconds of a monotonic clock (virtual in the headless back-end).
  virtual int64_t NowMs() = 0;

  // Blocks until input has been delivered to the core or the deadline (in
  // NowMs terms; negative for none) has passed. Called only when the core's
  // queue has nothing to deliver. Must never return at once over and over
  // with nothing delivered and the deadline still ahead.
  virtual void Wait(int64_t deadlineMs) = 0;
  // Delivers the input the back-end already has (events read or readable
  // without blocking), and returns at once. Called on every pass of the
  // message loop, so that input goes ahead of paints and timers even when
  // the loop never has to wait.
  virtual void Poll() {}

  // Native windows. The core has already updated its own state; the back-end
  // reads what it needs through platform/core/window_queries.h.
  virtual void WindowCreated(HWND) {}
  virtual void WindowChanged(HWND, unsigned /*WindowChange bits*/) {}
  virtual void WindowDestroyed(HWND) {}

  // Draws a window the layer draws itself (dialog background, button, static
  // text or icon) within `clientArea` (client coordinates), during its paint.
  virtual void PaintWindow(HWND, const RECT& /*clientArea*/) {}
  // Fills part of a window's client area with a colour (background erase).
  virtual void FillClient(HWND, const RECT& /*clientArea*/, COLORREF) {}

  // A message box has opened (its window exists and is shown) or closed.
  virtual void MessageBoxOpened(const MessageBoxInfo&) {}
  virtual void MessageBoxClosed(HWND /*box*/, int /*result*/) {}

  // Pixel formats the screen can show in a window (index 1 = element 0).
  virtual std::vector<PIXELFORMATDESCRIPTOR> PixelFormats() = 0;
  // ChoosePixelFormat's answer (1-based, 0 = failure).
  virtual int ChoosePixelFormat(const PIXELFORMATDESCRIPTOR& request);
  // Prepares the window's surface for the format; false refuses it.
  virtual bool SetPixelFormat(HWND, int index, const PIXELFORMATDESCRIPTOR& format) = 0;
  // A rendering context for a window whose format is set; null on failure.
  virtual std::unique_ptr<BackendContext> CreateContext(HWND, const PIXELFORMATDESCRIPTOR& format) = 0;
  // Makes `context` current on the window's surface; (null, null) releases.
  virtual bool MakeCurrent(HWND, BackendContext* context) = 0;
  // Called before a context is destroyed (it may still be current).
  virtual void ContextDeleted(BackendContext*) {}
  // Presents what was drawn into the window's surface. `palette` is the
  // palette realised in the window's device context (null when none).
  virtual bool SwapBuffers(HWND, const PALETTEENTRY* palette, int paletteSize) = 0;
};

// The back-end the core talks to; null before one is installed.
Backend* CurrentBackend();

// Resets the whole layer (every window, class, timer, message, object and
// context is dropped) and makes `backend` the one the core talks to.
void InstallBackend(std::unique_ptr<Backend> backend);

// The back-end of the executable's home, defined by the one back-end library
// it links (headless or X11); main() installs it. Null when it cannot start
// (e.g. no display), after saying why in one line on standard error.
std::unique_ptr<Backend> CreatePlatformBackend();

}  // namespace layer
