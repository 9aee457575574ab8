// The X11 back-end: the layer's windows as real X windows, drawn with GLX
// (or offscreen Mesa where the display has no GLX or is an 8-bit palette
// screen), input from X events, and the wait on the X connection.
//
// Every X11 type and call of the layer lives in this folder; all of the
// back-end's state is the one X11Backend object (Xlib's error handlers, which
// it calls with no context of ours, reach it through one pointer).
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/offscreen/offscreen_gl.h"
#include "platform/painter/painter.h"

namespace x11 {

// The atoms the back-end speaks with window managers.
struct Atoms {
  Atom wmProtocols, wmDeleteWindow, wmState, wmChangeState;
  Atom netWmName, netWmIcon, netWmPid, netWmState, netWmStateHidden;
  Atom netWmWindowType, netWmWindowTypeNormal, netWmWindowTypeDialog;
  Atom netActiveWindow, netSupportingWmCheck, utf8String;
};

// A pixel format the screen offers, and what backs it.
struct OfferedFormat {
  PIXELFORMATDESCRIPTOR pfd = {};
  VisualID visual = 0;  // GLX visual; 0 for formats drawn offscreen
};

// An offscreen window's picture as last drawn: RGBA, bottom row first.
struct OffscreenBuffer {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool stale = false;  // the window's size changed since it was made
};

// The X side of one top-level window of the core.
struct NativeWindow {
  HWND hwnd = nullptr;
  ::Window frame = 0;    // the X top-level window: exactly the client area
  ::Window parent = 0;   // its X parent (the root, or a window manager's frame)
  ::Window glChild = 0;  // GLX formats: a child with the format's visual, filling the frame
  Colormap glColormap = 0;
  VisualID glVisual = 0;
  std::shared_ptr<OffscreenBuffer> offscreen;  // offscreen formats
  bool layerDrawn = false;  // a dialog or message box: drawn by the painter
  bool mapRequested = false;
  bool viewable = false;    // MapNotify seen, no UnmapNotify since
  bool iconic = false;      // as the window manager reports it
  bool minimized = false;   // as the core had it when we last looked
  bool wmMinimizePending = false;  // the core was asked to follow the window manager's minimise
  RECT client = {};         // the client area we last gave the X server (screen coordinates)
  unsigned long configureSerial = 0;  // our latest configure request of the frame
  unsigned long presentSerial = 0;    // the request after our latest full picture
};

struct GlxContext : layer::BackendContext {
  Display* display = nullptr;
  GLXContext context = nullptr;
  ~GlxContext() override;
};

struct OffscreenContext : layer::BackendContext {
  std::unique_ptr<layer::OffscreenGL> gl;
  std::shared_ptr<OffscreenBuffer> bound;  // kept while bound, even past its window
};

// What the back-end knows of the X screen's colours: the visual's channel
// layout on a true-colour screen, or the cells it got for each colour on a
// palette screen.
// A visual's channel: where its bits sit in a pixel.
struct ChannelLayout {
  unsigned long mask = 0;
  int shift = 0;  // of the lowest bit
  int bits = 0;
};

struct ScreenColours {
  bool palette = false;  // PseudoColor (or another 8-bit visual with cells)
  ChannelLayout red, green, blue;
  std::unordered_map<uint32_t, unsigned long> cells;  // 0xRRGGBB -> pixel
  std::vector<XColor> colormap;  // the whole colormap, read when allocation fails
};

// An image in memory shared with the X server (MIT-SHM), reused for every
// large picture of up to its size.
struct SharedImage {
  XShmSegmentInfo segment = {};
  XImage* image = nullptr;
  bool inUse = false;  // a put may still be reading it
};

class X11Backend : public layer::Backend {
 public:
  X11Backend(Display* display, std::string displayName);
  ~X11Backend() override;

  int ScreenWidth() override;
  int ScreenHeight() override;
  int ScreenDepth() override;
  int64_t NowMs() override;
  void Wait(int64_t deadlineMs) override;

  void WindowCreated(HWND hwnd) override;
  void WindowChanged(HWND hwnd, unsigned changes) override;
  void WindowDestroyed(HWND hwnd) override;
  void PaintWindow(HWND hwnd, const RECT& clientArea) override;
  void FillClient(HWND hwnd, const RECT& clientArea, COLORREF colour) override;

  std::vector<PIXELFORMATDESCRIPTOR> PixelFormats() override;
  bool SetPixelFormat(HWND hwnd, int index, const PIXELFORMATDESCRIPTOR& format) override;
  std::unique_ptr<layer::BackendContext> CreateContext(HWND hwnd, const PIXELFORMATDESCRIPTOR& format) override;
  bool MakeCurrent(HWND hwnd, layer::BackendContext* context) override;
  void ContextDeleted(layer::BackendContext* context) override;
  bool SwapBuffers(HWND hwnd, const PALETTEENTRY* palette, int paletteSize) override;

  // The display's name, as the user gave it (DISPLAY).
  const std::string& DisplayName() const { return displayName_; }

 private:
  // Windows (x11_windows.cpp).
  NativeWindow* Native(HWND hwnd);
  NativeWindow* NativeOfX(::Window w, bool* isGlChild);
  void SetProperties(NativeWindow& w);
  void SetSizeHints(NativeWindow& w);
  void PlaceFrame(NativeWindow& w);
  void Restack();
  void Focus(NativeWindow& w);

  // Events (x11_events.cpp).
  void HandleEvent(XEvent& event);
  void HandleConfigure(NativeWindow& w, const XConfigureEvent& event);
  void HandleProperty(NativeWindow& w, const XPropertyEvent& event);
  void HandleKey(NativeWindow& w, XKeyEvent& event);
  void HandleButton(NativeWindow& w, const XButtonEvent& event);
  void HandleClientMessage(NativeWindow& w, const XClientMessageEvent& event);
  void HandleFocus(NativeWindow& w, const XFocusChangeEvent& event);
  void HandleColormap(NativeWindow& w, const XColormapEvent& event);

  // OpenGL (x11_gl.cpp).
  void ReadFormats();
  void PresentOffscreen(NativeWindow& w, const PALETTEENTRY* palette, int paletteSize);
  // Brings offscreen buffers to their windows' client sizes (rebinding the
  // current context when its buffer changes).
  void FitOffscreenBuffers();

  // Pictures (x11_present.cpp, x11_shared_image.cpp).
  // Puts an RGB picture (3 bytes a pixel, top row first, `stride` bytes a
  // row) on an X drawable at (x, y).
  void PutRgb(::Window target, int x, int y, int width, int height, const uint8_t* rgb, size_t stride);
  unsigned long PixelFor(uint8_t r, uint8_t g, uint8_t b);
  void PresentCanvas(HWND root, const RECT& area);
  // The depth whose look pictures are given before they are put: a palette
  // screen's 8 bits, or the screen's own depth.
  int ShownDepth() const { return colours_.palette ? 8 : depth_; }
  // An image to fill for a picture of this size: the shared one (true in
  // *shared) or a new plain one the caller destroys.
  XImage* ImageFor(int width, int height, bool* shared);
  void DropSharedImage();

  // The connection and the screen.
  Display* display_;
  std::string displayName_;
  int screen_;
  ::Window root_;
  Visual* visual_;
  int depth_;
  Atoms atoms_;
  bool hasGlx_ = false;
  bool hasShm_ = false;
  ScreenColours colours_;
  GC gc_ = nullptr;  // for puts and plain fills
  SharedImage shared_;
  std::vector<uint8_t> presented_;  // the picture being put, as the screen shows it

  // Windows and what is drawn in them.
  std::map<HWND, NativeWindow> windows_;
  std::map<::Window, HWND> byXWindow_;
  painter::Canvases canvases_;
  unsigned long focusSerial_ = 0;  // our latest focus request
  bool clicked_ = false;           // a click from the server is being handed to the core
  bool delivered_ = false;         // input reached the core during this wait

  // OpenGL.
  std::vector<OfferedFormat> formats_;
  bool formatsRead_ = false;
  layer::BackendContext* current_ = nullptr;
  HWND currentWindow_ = nullptr;
  bool currentIsGlx_ = false;
};

// Protocol errors are counted instead of reported while a trap is set
// (for requests that may fail for good reasons, such as MIT-SHM on a
// server that cannot share memory with us).
void TrapErrors(bool on);
int TrappedErrors();

// The serial number of the request just made on `display` (events carry the
// serial of the last request the server had processed when it sent them).
inline unsigned long LastRequest(Display* display) { return NextRequest(display) - 1; }

}  // namespace x11
