// The core's top-level windows as X top-level windows: creation, the
// properties window managers read, geometry, showing and hiding, stacking,
// focus and minimising. Controls are not X windows: the painter draws them
// into their dialog's picture.
#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/core/window_queries.h"
#include "platform/formats/code_page.h"
#include "platform/x11/x11_backend.h"

namespace x11 {

namespace {

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            StructureNotifyMask | FocusChangeMask | PropertyChangeMask | ColormapChangeMask;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int ClampSide(LONG side) { return static_cast<int>(std::clamp<LONG>(side, 1, 32767)); }

}  // namespace

NativeWindow* X11Backend::Native(HWND hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

NativeWindow* X11Backend::NativeOfX(::Window xw, bool* isGlChild) {
  auto it = byXWindow_.find(xw);
  if (it == byXWindow_.end()) return nullptr;
  NativeWindow* w = Native(it->second);
  if (isGlChild != nullptr) *isGlChild = w != nullptr && w->glChild == xw;
  return w;
}

void X11Backend::WindowCreated(HWND hwnd) {
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(hwnd, &info) || info.parent != nullptr) return;  // controls are drawn, not windows
  NativeWindow& w = windows_[hwnd];
  w.hwnd = hwnd;
  w.layerDrawn = info.kind == layer::WindowKind::kDialog || info.kind == layer::WindowKind::kMessageBox;
  CreateClientWindow(w, info);
}

void X11Backend::CreateClientWindow(NativeWindow& w, const layer::WindowInfo& info) {
  w.client = info.clientRect;
  w.parent = root_;
  w.mapRequested = w.viewable = w.managed = w.withdrawing = false;
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // nothing painted by the server: no flash of a wrong colour
  attributes.event_mask = kEventMask;
  attributes.colormap = DefaultColormap(display_, screen_);
  const RECT& c = info.clientRect;
  w.clientWindow = XCreateWindow(display_, root_, c.left, c.top, ClampSide(c.right - c.left),
                          ClampSide(c.bottom - c.top), 0, depth_, InputOutput, visual_,
                          CWBackPixmap | CWEventMask | CWColormap, &attributes);
  byXWindow_[w.clientWindow] = w.hwnd;
  SetProperties(w);
  SetSizeHints(w);
}

void X11Backend::SetProperties(NativeWindow& w) {
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(w.hwnd, &info)) return;
  // Title: the layer's text is in the ANSI code page; _NET_WM_NAME takes
  // UTF-8, and WM_NAME (for window managers without EWMH) the same text as a
  // compound text property in the user's locale.
  const std::string utf8 = layer::Utf8FromAnsi(info.title);
  XChangeProperty(display_, w.clientWindow, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  char* titleList[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty name{};
  if (Xutf8TextListToTextProperty(display_, titleList, 1, XStdICCTextStyle, &name) >= Success) {
    XSetWMName(display_, w.clientWindow, &name);
    XFree(name.value);
  }

  char resName[] = "kelvane";
  char resClass[] = "Kelvane";
  XClassHint classHint = {resName, resClass};
  XSetClassHint(display_, w.clientWindow, &classHint);
  Atom protocols[] = {atoms_.wmDeleteWindow};
  XSetWMProtocols(display_, w.clientWindow, protocols, 1);

  const long pid = static_cast<long>(getpid());
  XChangeProperty(display_, w.clientWindow, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(display_, w.clientWindow, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(strnlen(host, sizeof host)));
  }

  // The icon: the window class's, or for an owned window its owner's.
  const layer::IconImage* icon = info.classIcon;
  NativeWindow* owner = Native(info.owner);
  layer::WindowInfo ownerInfo;
  if (icon == nullptr && owner != nullptr && layer::GetWindowInfo(info.owner, &ownerInfo)) icon = ownerInfo.classIcon;
  if (icon != nullptr && icon->width > 0 && icon->height > 0) {
    std::vector<long> data;  // format-32 properties are longs on the client side
    data.reserve(2 + icon->argb.size());
    data.push_back(icon->width);
    data.push_back(icon->height);
    for (uint32_t argb : icon->argb) data.push_back(static_cast<long>(argb));
    XChangeProperty(display_, w.clientWindow, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  }

  Atom type = atoms_.netWmWindowTypeNormal;
  if (owner != nullptr) {
    XSetTransientForHint(display_, w.clientWindow, owner->clientWindow);
    type = atoms_.netWmWindowTypeDialog;
  }
  XChangeProperty(display_, w.clientWindow, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);

  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(display_, w.clientWindow, &hints);
}

void X11Backend::SetSizeHints(NativeWindow& w) {
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(w.hwnd, &info)) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  const int width = ClampSide(w.client.right - w.client.left);
  const int height = ClampSide(w.client.bottom - w.client.top);
  // The client area goes exactly where the core puts it, frame or no frame.
  hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
  hints->x = w.client.left;
  hints->y = w.client.top;
  hints->width = width;
  hints->height = height;
  hints->win_gravity = StaticGravity;
  if (!(info.style & WS_THICKFRAME)) {
    // No sizing frame: the window manager offers no resizing.
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
  }
  XSetWMNormalHints(display_, w.clientWindow, hints);
  XFree(hints);
}

void X11Backend::PlaceClientWindow(NativeWindow& w) {
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(w.hwnd, &info) || info.minimized) return;  // parked off screen while minimised
  const RECT& c = info.clientRect;
  if (SameRect(c, w.client)) return;
  const bool resized = c.right - c.left != w.client.right - w.client.left ||
                       c.bottom - c.top != w.client.bottom - w.client.top;
  w.client = c;
  const int width = ClampSide(c.right - c.left);
  const int height = ClampSide(c.bottom - c.top);
  if (resized) SetSizeHints(w);
  XMoveResizeWindow(display_, w.clientWindow, c.left, c.top, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  w.configureSerial = LastRequest(display_);
  if (resized && w.glChild != 0) XResizeWindow(display_, w.glChild, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void X11Backend::Restack() {
  // Bottom to top, so that each raise puts the next window above the last.
  std::vector<HWND> order = layer::TopLevelWindows();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    NativeWindow* w = Native(*it);
    if (w != nullptr && w->mapRequested && !w->iconic) XRaiseWindow(display_, w->clientWindow);
  }
}

namespace {

// The window a _NET_SUPPORTING_WM_CHECK property names (0 when none).
::Window CheckWindowOf(Display* display, ::Window window, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    named = static_cast<::Window>(reinterpret_cast<unsigned long*>(data)[0]);
  }
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

bool X11Backend::WindowManagerRunning() {
  if (wmKnown_) return wmRunning_;
  // Changes of the root's property, and of the check window, make us ask again.
  if (wmCheck_ == 0) XSelectInput(display_, root_, PropertyChangeMask);
  TrapErrors(true);  // the check window of a window manager that died may be gone
  if (wmCheck_ != 0) XSelectInput(display_, wmCheck_, NoEventMask);
  const ::Window check = CheckWindowOf(display_, root_, atoms_.netSupportingWmCheck);
  if (check != 0) XSelectInput(display_, check, PropertyChangeMask | StructureNotifyMask);
  // A window manager that is running keeps the window, naming itself on it
  // too (EWMH _NET_SUPPORTING_WM_CHECK); the root's property alone outlives
  // one that was killed.
  const ::Window self = check != 0 ? CheckWindowOf(display_, check, atoms_.netSupportingWmCheck) : 0;
  XSync(display_, False);
  const bool gone = TrappedErrors() > 0;
  TrapErrors(false);
  wmCheck_ = check != 0 && !gone ? check : 0;
  wmRunning_ = check != 0 && !gone && self == check;
  wmKnown_ = true;
  return wmRunning_;
}

void X11Backend::Focus(NativeWindow& w) {
  // The server refuses focus to a window not on screen; and asking a window
  // manager to activate a minimised window would restore it.
  if (!w.viewable || w.iconic || w.lost || w.clientWindow == focused_) return;
  if (WindowManagerRunning()) {
    // A window manager gives the focus to the window clicked itself; asking
    // it again would reach it after whatever the user did next, and undo a
    // minimise that came right after the click.
    if (clicked_) return;
    // A window manager decides focus; ask it as a program asks (EWMH
    // _NET_ACTIVE_WINDOW, source indication 1: an application).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w.clientWindow;
    event.xclient.message_type = atoms_.netActiveWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    focusSerial_ = LastRequest(display_);
  } else {
    XSetInputFocus(display_, w.clientWindow, RevertToParent, CurrentTime);
    focusSerial_ = LastRequest(display_);
  }
}

void X11Backend::WindowChanged(HWND hwnd, unsigned changes) {
  NativeWindow* w = Native(hwnd);
  if (w == nullptr || w->lost) return;
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(hwnd, &info)) return;
  if (changes & (layer::kChangedPosition | layer::kChangedSize)) {
    PlaceClientWindow(*w);
    // An offscreen buffer follows at the next wait: the program's own size
    // restore comes first, so a passing absurd size is never allocated.
    if (w->offscreen != nullptr) w->offscreen->stale = true;
  }
  if (changes & layer::kChangedTitle) SetProperties(*w);
  if (changes & (layer::kChangedVisible | layer::kChangedState)) {
    if (info.visible && !w->mapRequested) {
      PlaceClientWindow(*w);
      // A window being withdrawn is mapped once the window manager has let
      // it go: mapped before, it could be taken for one the window manager
      // still keeps, and then let go, unmapped.
      if (!w->withdrawing) XMapWindow(display_, w->clientWindow);
      w->mapRequested = true;
    } else if (!info.visible && w->mapRequested) {
      XWithdrawWindow(display_, w->clientWindow, screen_);
      w->mapRequested = false;
      w->viewable = false;
      if (w->managed) w->withdrawing = true;
    }
    // Minimising and restoring follow the core's changes only: the window
    // manager's own report (WM_STATE) reaches the core as input first.
    if (info.visible && info.minimized != w->minimized) {
      w->minimized = info.minimized;
      if (info.minimized && w->wmMinimizePending) {
        w->wmMinimizePending = false;  // the window manager's own minimise, followed
      } else if (info.minimized && !w->iconic) {
        // Asks the window manager to iconify it with WM_CHANGE_STATE (ICCCM
        // 4.1.4, Changing Window State).
        XIconifyWindow(display_, w->clientWindow, screen_);
      } else if (!info.minimized && w->iconic) {
        w->iconic = false;
        XMapWindow(display_, w->clientWindow);
      }
    }
  }
  if (changes & layer::kChangedZOrder) Restack();
  if ((changes & layer::kChangedActive) && info.active && !info.minimized) Focus(*w);
}

void X11Backend::WindowDestroyed(HWND hwnd) {
  NativeWindow* w = Native(hwnd);
  if (w == nullptr) return;
  if (current_ != nullptr && currentWindow_ == hwnd && current_->DrawsOnWindow()) MakeCurrent(nullptr, nullptr);
  canvases_.Drop(hwnd);
  byXWindow_.erase(w->clientWindow);
  if (w->glChild != 0) byXWindow_.erase(w->glChild);
  if (!w->lost) XDestroyWindow(display_, w->clientWindow);  // its GL child goes with it
  if (w->glColormap != 0) XFreeColormap(display_, w->glColormap);
  // An event handler up the stack (the program was called with its input)
  // may still hold the record: it goes once they are done.
  deadNatives_.push_back(windows_.extract(hwnd));
  XFlush(display_);
}

}  // namespace x11
