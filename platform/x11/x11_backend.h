// The X11 back-end: the layer's windows as real X windows, drawn with GLX
// (or offscreen GL through EGL where the display has no usable GLX or is an
// 8-bit palette screen), input from X events, and the wait on the X connection.
//
// Every X11 type and call of the layer lives in this folder; all of the
// back-end's state is the one X11Backend object, the error trap included.
// Two things live beside it, in x11_connection.cpp: the one pointer through
// which Xlib's error handlers reach it (Xlib calls them with the display
// alone, no context of ours), and the counter of repeated error lines, which
// lives for the whole process because an error may still be reported while
// the process ends, after the object is gone.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/core/window_queries.h"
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
  ::Window clientWindow = 0;  // the X top-level window: exactly the client area
  ::Window parent = 0;   // its X parent (the root, or a window manager's frame)
  ::Window glChild = 0;  // GLX formats: a child with the format's visual, filling the client window
  Colormap glColormap = 0;
  VisualID glVisual = 0;
  std::shared_ptr<OffscreenBuffer> offscreen;  // offscreen formats
  bool layerDrawn = false;  // a dialog or message box: drawn by the painter
  bool mapRequested = false;
  bool viewable = false;    // MapNotify seen, no UnmapNotify since
  bool iconic = false;      // as the window manager reports it
  bool minimized = false;   // as the core had it when we last looked
  bool wmMinimizePending = false;  // the core was asked to follow the window manager's minimise
  bool lost = false;        // destroyed by another client: no more requests on it
  bool managed = false;     // a window manager keeps it (WM_STATE says so)
  bool withdrawing = false; // withdrawn from a window manager that has not let it go yet
  RECT client = {};         // the client area we last gave the X server (screen coordinates)
  unsigned long configureSerial = 0;  // our latest configure request of the client window
  unsigned long presentSerial = 0;    // the request after our latest full picture
};

// A GL context of the back-end, which makes itself current on a window and
// releases itself: a GLX context drawing on the window's GL child, or an
// offscreen one drawing into the window's offscreen buffer.
struct X11Context : layer::BackendContext {
  // False when it cannot draw in this window.
  virtual bool MakeCurrent(NativeWindow& w) = 0;
  virtual void Release() = 0;
  // Whether it draws on the window's X drawable, which goes with the window.
  virtual bool DrawsOnWindow() const = 0;
  // The offscreen buffer it draws into while current; null for none.
  virtual const OffscreenBuffer* Target() const { return nullptr; }
  // Copies what it drew into its target (only while current).
  virtual void ReadTarget() {}
};

struct GlxContext : X11Context {
  Display* display = nullptr;
  GLXContext context = nullptr;
  ~GlxContext() override;
  bool MakeCurrent(NativeWindow& w) override;
  void Release() override;
  bool DrawsOnWindow() const override { return true; }
};

// Offscreen GL through EGL (layer::OffscreenGL), drawing into the window's
// offscreen buffer, which is then put on the client window.
struct EglContext : X11Context {
  std::unique_ptr<layer::OffscreenGL> gl;
  std::shared_ptr<OffscreenBuffer> bound;  // kept while bound, even past its window
  bool MakeCurrent(NativeWindow& w) override;
  void Release() override;
  bool DrawsOnWindow() const override { return false; }
  const OffscreenBuffer* Target() const override { return bound.get(); }
  void ReadTarget() override;
};

// A visual's channel: where its bits sit in a pixel.
struct ChannelLayout {
  unsigned long mask = 0;
  int shift = 0;  // of the lowest bit
  int bits = 0;
};

// What the back-end knows of the X screen's colours: the visual's channel
// layout on a true-colour screen, or the cells it got for each colour on a
// palette screen.
struct ScreenColours {
  bool palette = false;  // PseudoColor (or another 8-bit visual with cells)
  ChannelLayout red, green, blue;
  std::unordered_map<uint32_t, unsigned long> cells;  // 0xRRGGBB -> pixel
  std::vector<unsigned long> allocated;  // the cells of `cells` that are ours to free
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
  void Poll() override;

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

  // Keeps a protocol error of this connection while the trap is set and
  // the error is of a trapped request; false when it is to be reported.
  bool KeepTrapped(Display* display, const XErrorEvent& error);

  // Why the program cannot draw on this display, in one line: it needs
  // offscreen GL here (no usable GLX, or a palette screen) and there is
  // none. Empty when it can draw.
  std::string GlProblem();

 private:
  // Windows (x11_windows.cpp).
  NativeWindow* Native(HWND hwnd);
  NativeWindow* NativeOfX(::Window w, bool* isGlChild);
  void SetProperties(NativeWindow& w);
  void SetSizeHints(NativeWindow& w);
  void PlaceClientWindow(NativeWindow& w);
  void Restack();
  void Focus(NativeWindow& w);
  // Whether a window manager is running (EWMH _NET_SUPPORTING_WM_CHECK: the
  // root's check window names itself); the answer is kept until the root's
  // property or the check window changes.
  bool WindowManagerRunning();
  // The X window of a top-level window of the core (none mapped yet).
  void CreateClientWindow(NativeWindow& w, const layer::WindowInfo& info);

  // Events (x11_events.cpp).
  // Handles every event already received or readable without blocking.
  void HandlePendingEvents();
  void HandleEvent(XEvent& event);
  void HandleWindowEvent(NativeWindow& w, XEvent& event, bool isGlChild);
  // Events about the root window and the window manager's check window.
  bool HandleScreenEvent(const XEvent& event);
  void HandleDestroy(NativeWindow& w);
  void HandleConfigure(NativeWindow& w, const XConfigureEvent& event);
  void HandleProperty(NativeWindow& w, const XPropertyEvent& event);
  void HandleKey(NativeWindow& w, XKeyEvent& event);
  void HandleButton(NativeWindow& w, const XButtonEvent& event);
  void HandleClientMessage(NativeWindow& w, const XClientMessageEvent& event);
  void HandleFocus(NativeWindow& w, const XFocusChangeEvent& event);
  void HandleColormap(NativeWindow& w, const XColormapEvent& event, bool isGlChild);
  // The colormap notifications of one batch of events, as one change.
  void DeliverColormapChanges();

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
  // Makes the shared image (of at least this size); false when the server
  // refused to attach it (then shared memory is not tried again).
  bool MakeSharedImage(int width, int height);
  // Protocol errors of the requests made while a trap is set are kept instead
  // of reported (for requests that may fail for good reasons, such as MIT-SHM
  // on a server that cannot share memory with us). Setting the trap first
  // waits for the answers to every earlier request, so that their errors are
  // reported as usual and never taken for those of the trapped requests.
  void TrapErrors(bool on);
  // How many trapped errors came from this request (-1: any major or minor code).
  int TrappedErrors(int requestCode = -1, int minorCode = -1) const;

  // Colour cells of a palette screen for these colours (0xRRGGBB), asked
  // for in one round trip; FreeCells gives back every cell we were given.
  void AllocateCells(const std::vector<uint32_t>& keys);
  void FreeCells();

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
  int shmOpcode_ = 0;  // the MIT-SHM extension's major opcode
  ScreenColours colours_;
  GC gc_ = nullptr;  // for puts and plain fills
  SharedImage shared_;
  std::vector<uint8_t> presented_;  // the picture being put, as the screen shows it
  // The error trap: errors of requests from trapFrom_ on are kept, not reported.
  struct TrappedError {
    int request, minor;
  };
  bool trapping_ = false;
  unsigned long trapFrom_ = 0;
  std::vector<TrappedError> trapped_;

  // Windows and what is drawn in them.
  std::map<HWND, NativeWindow> windows_;
  std::map<::Window, HWND> byXWindow_;
  painter::Canvases canvases_;
  unsigned long focusSerial_ = 0;  // our latest focus request
  bool clicked_ = false;           // a click from the server is being handed to the core
  ::Window focused_ = 0;           // a window whose X focus is being handed to the core
  bool delivered_ = false;         // input reached the core during this wait
  // Events being handled (nested when the program, called with input, waits
  // for messages itself); windows the core destroyed meanwhile are kept here
  // until no handler can still hold one.
  int handlingDepth_ = 0;
  std::vector<std::map<HWND, NativeWindow>::node_type> deadNatives_;
  // The colormap notifications of the batch of events being read: the last
  // state of the windows' colormap (-1: none), and the window it was
  // installed for.
  int colormapState_ = -1;
  HWND colormapFocus_ = nullptr;
  // The window manager: known since the last change of the check property.
  bool wmKnown_ = false;
  bool wmRunning_ = false;
  ::Window wmCheck_ = 0;  // the check window we watch (0: none)

  // OpenGL.
  std::vector<OfferedFormat> formats_;
  bool formatsRead_ = false;
  X11Context* current_ = nullptr;
  HWND currentWindow_ = nullptr;
};

// Says lines on a stream, the same line again only as a count: the first
// time in full, then how often it came, at 10, 100, 1000... repeats and once
// another line follows (or Flush is called).
class RepeatedLines {
 public:
  explicit RepeatedLines(FILE* out) : out_(out) {}
  void Say(const std::string& line);
  void Flush();

 private:
  FILE* out_;
  std::string last_;
  long repeats_ = 0;   // of last_ after its first time
  long reported_ = 0;  // repeats already counted aloud
};

// The serial number of the request just made on `display` (events carry the
// serial of the last request the server had processed when it sent them).
inline unsigned long LastRequest(Display* display) { return NextRequest(display) - 1; }

}  // namespace x11
