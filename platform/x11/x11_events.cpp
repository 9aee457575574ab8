// X events into the core's input: exposure, geometry, minimising, keys, the
// mouse button, the close box, focus, colormap focus and windows destroyed
// by other clients. Events that other clients send (window managers,
// automation tools) count where they carry what a client may tell: keys,
// clicks, the close box, and a window manager's word on where a window is.
// What only the server can truly report is taken from the server alone: sent
// notifications of a window's mapping, parent, destruction and colormap are
// ignored, a sent configure notification moves a window but never sizes it,
// and a sent click gives no keyboard focus. Whatever they carry, the core
// only ever sees input it understands.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "platform/core/input.h"
#include "platform/core/window_queries.h"
#include "platform/x11/x11_backend.h"

namespace x11 {

namespace {

constexpr long kIconicState = 3;
constexpr long kNormalState = 1;

// The virtual key of a key, from its symbol and what it types.
WPARAM VirtualKeyFor(KeySym sym, int character) {
  switch (sym) {
    case XK_Escape: return VK_ESCAPE;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_BackSpace: return 0x08;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    default: break;
  }
  if (sym >= XK_F1 && sym <= XK_F12) return static_cast<WPARAM>(0x70 + (sym - XK_F1));
  if (sym >= XK_a && sym <= XK_z) return static_cast<WPARAM>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<WPARAM>(sym);
  if (sym >= XK_0 && sym <= XK_9) return static_cast<WPARAM>(sym);
  return layer::VirtualKeyForCharacter(character);
}

// The window state a window manager reports in WM_STATE (0 when none).
long WmState(Display* display, ::Window window, Atom wmState) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = 0;
  if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && count >= 1) {
    state = reinterpret_cast<long*>(data)[0];
  }
  if (data != nullptr) XFree(data);
  return state;
}

// Whether _NET_WM_STATE holds _NET_WM_STATE_HIDDEN (-1 when unset, or not
// a list of atoms). The list is read in parts for as long as it goes on.
int NetWmHidden(Display* display, ::Window window, const Atoms& atoms) {
  constexpr long kPart = 64;  // atoms a request
  int hidden = -1;
  for (long offset = 0;; offset += kPart) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, window, atoms.netWmState, offset, kPart, False, XA_ATOM, &type,
                                         &format, &count, &after, &data) == Success;
    const bool atoms32 = read && type == XA_ATOM && format == 32;
    if (atoms32) {
      if (hidden < 0) hidden = 0;
      for (unsigned long i = 0; i < count && data != nullptr; ++i) {
        if (static_cast<Atom>(reinterpret_cast<long*>(data)[i]) == atoms.netWmStateHidden) hidden = 1;
      }
    }
    if (data != nullptr) XFree(data);
    if (!atoms32 || after == 0 || count == 0 || hidden == 1) return hidden;
  }
}

}  // namespace

void X11Backend::HandleEvent(XEvent& event) {
  if (event.type == MappingNotify) {
    XRefreshKeyboardMapping(&event.xmapping);
    return;
  }
  // What happened to a window's structure, and to its colormap, only the
  // server can say; the same notifications sent by another client are ignored.
  if (event.xany.send_event && (event.type == MapNotify || event.type == UnmapNotify ||
                                event.type == ReparentNotify || event.type == DestroyNotify ||
                                event.type == ColormapNotify)) {
    return;
  }
  if (HandleScreenEvent(event)) return;
  bool isGlChild = false;
  NativeWindow* w = NativeOfX(event.xany.window, &isGlChild);
  if (w == nullptr) return;
  // The handlers give input to the core, and the program may destroy the
  // window meanwhile: its record stays until they are all done.
  ++handlingDepth_;
  HandleWindowEvent(*w, event, isGlChild);
  --handlingDepth_;
}

void X11Backend::HandleWindowEvent(NativeWindow& native, XEvent& event, bool isGlChild) {
  NativeWindow* w = &native;
  switch (event.type) {
    case Expose: {
      const XExposeEvent& e = event.xexpose;
      const bool programDrawn = !w->layerDrawn && (isGlChild || w->offscreen != nullptr);
      if (!isGlChild && w->glChild != 0) return;  // the GL child covers the whole client window
      // A whole picture sent after the exposure already mended it.
      if (programDrawn && e.serial < w->presentSerial) return;
      layer::InputExpose(w->hwnd, RECT{e.x, e.y, e.x + e.width, e.y + e.height});
      delivered_ = true;
      return;
    }
    case ConfigureNotify: HandleConfigure(*w, event.xconfigure); return;
    case ReparentNotify:
      if (event.xreparent.window == w->clientWindow) w->parent = event.xreparent.parent;
      return;
    case MapNotify:
      if (event.xmap.window != w->clientWindow) return;
      w->viewable = true;
      {
        layer::WindowInfo info;
        if (layer::GetWindowInfo(w->hwnd, &info) && info.active) Focus(*w);
      }
      return;
    case UnmapNotify:
      if (event.xunmap.window == w->clientWindow) w->viewable = false;
      return;
    case PropertyNotify: HandleProperty(*w, event.xproperty); return;
    case KeyPress: HandleKey(*w, event.xkey); return;
    case ButtonPress:
    case ButtonRelease: HandleButton(*w, event.xbutton); return;
    case ClientMessage: HandleClientMessage(*w, event.xclient); return;
    case FocusIn: HandleFocus(*w, event.xfocus); return;
    case ColormapNotify: HandleColormap(*w, event.xcolormap, isGlChild); return;
    case DestroyNotify:
      if (event.xdestroywindow.window == w->clientWindow || (isGlChild && event.xdestroywindow.window == w->glChild))
        HandleDestroy(*w);
      return;
    default: return;
  }
}

bool X11Backend::HandleScreenEvent(const XEvent& event) {
  const bool checkChanged =
      (event.type == PropertyNotify && event.xproperty.atom == atoms_.netSupportingWmCheck &&
       (event.xproperty.window == root_ || (wmCheck_ != 0 && event.xproperty.window == wmCheck_))) ||
      (event.type == DestroyNotify && wmCheck_ != 0 && event.xdestroywindow.window == wmCheck_);
  if (checkChanged) wmKnown_ = false;  // asked again at the next activation
  return event.xany.window == root_ || (wmCheck_ != 0 && event.xany.window == wmCheck_);
}

void X11Backend::HandleDestroy(NativeWindow& w) {
  if (w.lost) return;
  // Another client destroyed the window (ours go out of the map first).
  w.lost = true;
  w.mapRequested = w.viewable = false;
  byXWindow_.erase(w.clientWindow);
  if (w.glChild != 0) byXWindow_.erase(w.glChild);
  layer::WindowInfo info;
  if (w.layerDrawn && layer::GetWindowInfo(w.hwnd, &info) && info.kind == layer::WindowKind::kDialog) {
    // A dialog is only hidden: a new X window stands ready for its next show.
    canvases_.Drop(w.hwnd);
    CreateClientWindow(w, info);
    w.lost = false;
    w.iconic = w.minimized = w.wmMinimizePending = false;
  }
  layer::InputNativeDestroyed(w.hwnd);
  delivered_ = true;
}

void X11Backend::HandleConfigure(NativeWindow& w, const XConfigureEvent& event) {
  if (w.glChild != 0 && event.window == w.glChild) {
    // The GL child fills the client area; whoever moved or sized it, it goes back.
    if (event.send_event) return;
    const int width = std::max<int>(1, w.client.right - w.client.left);
    const int height = std::max<int>(1, w.client.bottom - w.client.top);
    if (event.x != 0 || event.y != 0 || event.width != width || event.height != height) {
      XMoveResizeWindow(display_, w.glChild, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
    return;
  }
  if (event.window != w.clientWindow) return;
  if (event.serial < w.configureSerial) return;  // about a request of ours that a newer one replaced
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(w.hwnd, &info) || info.minimized || !info.visible) return;
  const RECT& c = info.clientRect;
  const RECT& outer = info.windowRect;
  // A size comes only from the server's own notifications: window managers
  // send ones of their own only to tell a reparented window where it is on
  // the root (ICCCM 4.1.5, Configuring the Window).
  if (!event.send_event && (event.width != c.right - c.left || event.height != c.bottom - c.top)) {
    if (info.style & WS_THICKFRAME) {
      // A sizing frame: the core (and the program) hear of the new size.
      const int width = event.width + (c.left - outer.left) + (outer.right - c.right);
      const int height = event.height + (c.top - outer.top) + (outer.bottom - c.bottom);
      // The server has this size already: only a different one (the
      // program's restore) goes back to it.
      w.client.right = w.client.left + event.width;
      w.client.bottom = w.client.top + event.height;
      const HWND hwnd = w.hwnd;
      layer::InputNativeResize(hwnd, width, height);
      delivered_ = true;
      // The program may have destroyed the window, or put back a size of
      // its own (and the GL child with it); where it kept the new size, the
      // GL child takes it too.
      if (Native(hwnd) != &w) return;
      if (w.glChild != 0 && w.client.right - w.client.left == event.width &&
          w.client.bottom - w.client.top == event.height) {
        XResizeWindow(display_, w.glChild, static_cast<unsigned>(event.width), static_cast<unsigned>(event.height));
      }
    } else {
      // No sizing frame: nothing may change the size; put it back.
      XResizeWindow(display_, w.clientWindow, static_cast<unsigned>(std::max<LONG>(1, c.right - c.left)),
                    static_cast<unsigned>(std::max<LONG>(1, c.bottom - c.top)));
      w.configureSerial = LastRequest(display_);
    }
  }
  // Root coordinates: in the server's own notifications while the window is
  // a child of the root, else in those its window manager sends (ICCCM 4.1.5).
  const bool rootCoordinates = w.parent == root_ ? !event.send_event : event.send_event;
  if (rootCoordinates && layer::GetWindowInfo(w.hwnd, &info) &&
      (event.x != info.clientRect.left || event.y != info.clientRect.top)) {
    const int width = info.clientRect.right - info.clientRect.left;
    const int height = info.clientRect.bottom - info.clientRect.top;
    w.client = RECT{event.x, event.y, event.x + width, event.y + height};
    layer::InputNativeMove(w.hwnd, event.x - (info.clientRect.left - info.windowRect.left),
                           event.y - (info.clientRect.top - info.windowRect.top));
    delivered_ = true;
  }
}

void X11Backend::HandleProperty(NativeWindow& w, const XPropertyEvent& event) {
  if (event.atom != atoms_.wmState && event.atom != atoms_.netWmState) return;
  // WM_STATE says whether the window manager shows the window or keeps it
  // as an icon (ICCCM 4.1.3.1, WM_STATE Property); _NET_WM_STATE_HIDDEN
  // (EWMH _NET_WM_STATE) counts only where there is no WM_STATE (it also
  // changes for other reasons, e.g. as focus moves).
  bool iconic = false;
  const long state = WmState(display_, w.clientWindow, atoms_.wmState);
  if (event.atom == atoms_.wmState) {
    w.managed = state == kIconicState || state == kNormalState;
    if (w.withdrawing) {
      if (w.managed) return;  // not let go yet
      // The window manager has let the window go: it may be mapped again.
      w.withdrawing = false;
      w.iconic = false;
      if (w.mapRequested) XMapWindow(display_, w.clientWindow);
      return;
    }
  }
  if (w.withdrawing) return;
  if (state == kIconicState || state == kNormalState) {
    iconic = state == kIconicState;
  } else {
    const int hidden = NetWmHidden(display_, w.clientWindow, atoms_);
    if (hidden < 0) return;
    iconic = hidden == 1;
  }
  if (iconic == w.iconic) return;
  w.iconic = iconic;
  layer::WindowInfo info;
  // Owned windows go and come back with their owner in the core; a window
  // manager that iconifies them along with it tells the core nothing new.
  if (!layer::GetWindowInfo(w.hwnd, &info) || info.owner != nullptr) return;
  // The commands are queued: a restore may follow a minimise the core has
  // not carried out yet, and then cancels it.
  if (iconic && !info.minimized) {
    layer::InputSysCommand(w.hwnd, SC_MINIMIZE);
    w.wmMinimizePending = true;
    delivered_ = true;
  } else if (!iconic && (info.minimized || w.wmMinimizePending)) {
    layer::InputSysCommand(w.hwnd, SC_RESTORE);
    delivered_ = true;
  }
}

void X11Backend::HandleKey(NativeWindow& w, XKeyEvent& event) {
  char text[8] = "";
  KeySym sym = NoSymbol;
  const int length = XLookupString(&event, text, sizeof text, &sym, nullptr);
  const int character = length == 1 ? static_cast<unsigned char>(text[0]) : 0;
  const WPARAM virtualKey = VirtualKeyFor(sym, character);
  if (virtualKey == 0 && character == 0) return;
  layer::InputKey(w.hwnd, virtualKey, character);
  delivered_ = true;
}

void X11Backend::HandleButton(NativeWindow& w, const XButtonEvent& event) {
  if (event.button != Button1) return;  // the layer knows the left button only
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(w.hwnd, &info)) return;
  // Screen coordinates as the core has them: its client origin plus the
  // event's offset in the client area (the GL child sits at its origin).
  const long x = static_cast<long>(info.clientRect.left) + event.x;
  const long y = static_cast<long>(info.clientRect.top) + event.y;
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
  clicked_ = !event.send_event;
  layer::InputMouseButton(POINT{static_cast<LONG>(x), static_cast<LONG>(y)}, event.type == ButtonPress);
  delivered_ = true;
  // A click gives the keyboard to the window it activates, even where the
  // core had that window active already (X's focus may have gone elsewhere).
  if (event.type == ButtonPress && !event.send_event && layer::GetWindowInfo(w.hwnd, &info) && info.active) Focus(w);
  clicked_ = false;
}

void X11Backend::HandleClientMessage(NativeWindow& w, const XClientMessageEvent& event) {
  if (event.message_type != atoms_.wmProtocols || event.format != 32) return;
  if (static_cast<Atom>(event.data.l[0]) != atoms_.wmDeleteWindow) return;
  layer::InputSysCommand(w.hwnd, SC_CLOSE);
  delivered_ = true;
}

void X11Backend::HandleFocus(NativeWindow& w, const XFocusChangeEvent& event) {
  // Stale when a newer focus request is on its way.
  if (event.window != w.clientWindow || event.serial < focusSerial_) return;
  if (event.mode == NotifyGrab || event.mode == NotifyUngrab) return;
  if (event.detail == NotifyPointer || event.detail == NotifyInferior) return;
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(w.hwnd, &info) || info.active) return;
  // The window has the focus already: the activation asks for it no more.
  // (Asked again, a window manager would hear of it after whatever the user
  // did next, and undo a minimise that came right after.)
  const ::Window focusedBefore = focused_;
  focused_ = w.clientWindow;
  layer::InputActivate(w.hwnd);
  focused_ = focusedBefore;
  delivered_ = true;
}

void X11Backend::HandleColormap(NativeWindow& w, const XColormapEvent& event, bool isGlChild) {
  if (!colours_.palette || event.c_new) return;
  // Only about the colormap the window was made with (another client may
  // have given it one of its own).
  const Colormap own = isGlChild ? w.glColormap : DefaultColormap(display_, screen_);
  if (event.colormap != own) return;
  // Every window of ours hears of the same change: the batch makes one.
  colormapState_ = event.state;
  if (event.state == ColormapInstalled) {
    layer::WindowInfo info;
    if (colormapFocus_ == nullptr || (layer::GetWindowInfo(w.hwnd, &info) && info.active)) colormapFocus_ = w.hwnd;
  }
}

void X11Backend::DeliverColormapChanges() {
  const int state = colormapState_;
  const HWND focus = colormapFocus_;
  colormapState_ = -1;
  colormapFocus_ = nullptr;
  if (state < 0) return;
  if (state == ColormapUninstalled) {
    layer::InputPaletteChangedElsewhere();
  } else {
    layer::InputPaletteFocus(focus);
  }
  delivered_ = true;
}

}  // namespace x11
