// Window classes and windows: creation, destruction, showing, placement,
// Z order and activation, with the messages the platform sends for each.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/core.h"
#include "platform/core/window_queries.h"

namespace layer {

namespace {

// Minimised windows are moved to this far off-screen point, with this small fixed size.
constexpr int kMinimizedOrigin = -32000;  // where the platform parks minimised windows
constexpr int kMinimizedWidth = 160;
constexpr int kMinimizedHeight = 31;

// The strings are compared byte by byte after toupper, so class names match without regard to
// case.
bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

const WindowClass* FindClass(const char* name) {
  // Integer atoms are never looked up, so a class can only be named by its string. The first
  // registered match wins.
  if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
  for (auto& c : TheCore().classes) {
    if (SameName(c->name, name)) return c.get();
  }
  return nullptr;
}

void RemoveFrom(std::vector<HWND>& list, HWND hwnd) {
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
}

// The origin of a window's client area in screen coordinates.
POINT ClientOrigin(const Window& w) {
  RECT client = ClientScreenRect(w);
  return POINT{client.left, client.top};
}

// The next window to activate when `leaving` stops being active: its owner
// if that can be, else the topmost visible, enabled, unminimised top-level
// window that is not `leaving` nor owned by it.
HWND NextToActivate(HWND leaving) {
  Core& core = TheCore();
  Window* w = FindWindow(leaving);
  // A candidate must exist, differ from `leaving`, be shown, enabled, not minimised and not being
  // destroyed, and not be owned by `leaving`. Owned windows go away or hide along with their
  // owner.
  auto usable = [&](HWND h) {
    Window* c = FindWindow(h);
    return c != nullptr && h != leaving && c->visible && c->enabled && !c->minimized && !c->destroying &&
           c->owner != leaving;
  };
  if (w != nullptr && w->owner != nullptr && usable(w->owner)) return w->owner;
  for (HWND h : core.topLevel) {
    if (usable(h)) return h;
  }
  return nullptr;
}

void SetFocusTo(HWND hwnd) {
  Core& core = TheCore();
  HWND old = core.focus;
  if (old == hwnd) return;
  // The focus is stored before either message is sent, so handlers already see the new focus. Each
  // message goes only to a window that still exists.
  core.focus = hwnd;
  if (FindWindow(old) != nullptr) CallWindow(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (FindWindow(hwnd) != nullptr) CallWindow(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void Deactivate(HWND hwnd) {
  Core& core = TheCore();
  if (core.active != hwnd) return;
  HWND next = NextToActivate(hwnd);
  // When another window can take over, Activate sends the WA_INACTIVE to hwnd itself. Only when
  // none can does this function clear the active window and the focus.
  if (next != nullptr) {
    Activate(next, WA_ACTIVE);
  } else {
    core.active = nullptr;
    if (FindWindow(hwnd) != nullptr) {
      CallWindow(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
      NotifyBackend(hwnd, kChangedActive);
    }
    SetFocusTo(nullptr);
  }
}

// The parts of `outer` not covered by `inner` (up to four rectangles).
std::vector<RECT> Subtract(const RECT& outer, const RECT& inner) {
  // Example: outer {0,0,100,100} minus inner {20,30,60,200} gives cut {20,30,60,100}. That yields
  // a top strip {0,0,100,30}, no bottom strip, a left strip {0,30,20,100} and a right strip
  // {60,30,100,100}. The side strips span only the cut's rows, so no two parts overlap.
  RECT cut = Intersect(outer, inner);
  if (EmptyRect(cut)) return {outer};
  std::vector<RECT> parts;
  if (cut.top > outer.top) parts.push_back(RECT{outer.left, outer.top, outer.right, cut.top});
  if (cut.bottom < outer.bottom) parts.push_back(RECT{outer.left, cut.bottom, outer.right, outer.bottom});
  if (cut.left > outer.left) parts.push_back(RECT{outer.left, cut.top, cut.left, cut.bottom});
  if (cut.right < outer.right) parts.push_back(RECT{cut.right, cut.top, outer.right, cut.bottom});
  return parts;
}

void InvalidateTree(Window& w, bool erase) {
  InvalidateClient(w, nullptr, erase);
  for (HWND child : w.children) {
    if (Window* c = FindWindow(child)) InvalidateTree(*c, erase);
  }
}

// The screen area a window took before a change and no longer takes is
// painted again in whatever lies beneath it.
void ExposeVacated(HWND hwnd, const RECT& before, const RECT& after) {
  // The vacated parts are exposed in screen coordinates, leaving out hwnd itself.
  for (const RECT& part : Subtract(before, after)) ExposeScreenArea(part, hwnd);
}

void SendPosChanged(HWND hwnd, UINT flags) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return;
  RECT r = w->rect;
  // The reported place and size come from w->rect, in the window's own coordinate space.
  // insertAfter is always null.
  WINDOWPOS pos = {hwnd, nullptr, r.left, r.top, Width(r), Height(r), flags};
  CallWindow(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

// Moves and sizes a window to `newRect` (its own coordinate space), with the
// invalidation and messages of a real move. No activation, no Z order.
void Place(HWND hwnd, const RECT& newRect, UINT extraFlags) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return;
  const bool shown = ReallyVisible(*w);
  const RECT oldScreen = WindowScreenRect(*w);
  const RECT oldClient = ClientRectOf(*w);
  const RECT oldRect = w->rect;
  w->rect = newRect;
  const bool moved = oldRect.left != newRect.left || oldRect.top != newRect.top;
  const RECT newClient = ClientRectOf(*w);
  const bool sized = Width(oldRect) != Width(newRect) || Height(oldRect) != Height(newRect);
  const bool clientSized = Width(oldClient) != Width(newClient) || Height(oldClient) != Height(newClient);
  // Nothing is sent when neither the place nor the size changed, unless the caller asked for extra
  // flags.
  if (!moved && !sized && extraFlags == 0) return;

  if (clientSized) {
    const UINT classStyle = w->windowClass->style;
    // Example: a client 100 wide growing to 150 without CS_HREDRAW invalidates only {100,0,150,h},
    // the strip from Subtract. With CS_HREDRAW the whole client area is invalidated.
    const bool redrawAll = ((classStyle & CS_HREDRAW) && Width(oldClient) != Width(newClient)) ||
                           ((classStyle & CS_VREDRAW) && Height(oldClient) != Height(newClient));
    if (redrawAll) {
      InvalidateClient(*w, nullptr, true);
    } else {
      // Only the newly uncovered strips need painting.
      for (const RECT& part : Subtract(newClient, oldClient)) InvalidateClient(*w, &part, true);
    }
  }
  // The old screen area was captured before the rect changed, so only the parts the window left
  // are repainted underneath.
  if (shown) ExposeVacated(hwnd, oldScreen, WindowScreenRect(*w));
  unsigned changes = (moved ? unsigned{kChangedPosition} : 0u) | (sized ? unsigned{kChangedSize} : 0u);
  if (changes != 0) NotifyBackend(hwnd, changes);
  UINT flags = extraFlags | SWP_NOZORDER | SWP_NOACTIVATE;
  if (!moved) flags |= SWP_NOMOVE;
  // SWP_NOSIZE is reported only when neither the outer size nor the client size changed.
  if (!clientSized && !sized) flags |= SWP_NOSIZE;
  SendPosChanged(hwnd, flags);
}

void ShowState(HWND hwnd, bool show, bool activate) {
  Window* w = FindWindow(hwnd);
  // When the visibility is already as asked, only the activation part of the request is carried
  // out.
  if (w == nullptr || w->visible == show) {
    if (show && activate && w != nullptr && IsTopLevel(*w)) Activate(hwnd, WA_ACTIVE);
    return;
  }
  // WM_SHOWWINDOW goes out before any state changes. Its handler may destroy the window, so the
  // window is looked up again afterwards.
  CallWindow(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  w = FindWindow(hwnd);
  if (w == nullptr) return;
  if (show) {
    w->visible = true;
    w->style |= WS_VISIBLE;
    InvalidateTree(*w, true);
    NotifyBackend(hwnd, kChangedVisible);
    if (activate && IsTopLevel(*w)) Activate(hwnd, WA_ACTIVE);
    SendPosChanged(hwnd, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    const RECT before = WindowScreenRect(*w);
    const bool wasShown = ReallyVisible(*w);
    w->visible = false;
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    // The vacated area is exposed only if the window was on screen, which means every ancestor was
    // shown as well.
    if (wasShown) ExposeScreenArea(before, hwnd);
    NotifyBackend(hwnd, kChangedVisible);
    if (TheCore().active == hwnd) Deactivate(hwnd);
    SendPosChanged(hwnd, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Owned pop-ups disappear while their owner is minimised and come back with it.
void HideOwnedForMinimize(HWND owner, bool hide) {
  std::vector<HWND> owned;
  // Owned windows are collected first, because the messages sent below may reorder or shrink the
  // top-level list.
  for (HWND h : TheCore().topLevel) {
    Window* w = FindWindow(h);
    if (w != nullptr && w->owner == owner) owned.push_back(h);
  }
  for (HWND h : owned) {
    Window* w = FindWindow(h);
    if (w == nullptr) continue;
    if (hide && w->visible) {
      // hiddenWithOwner marks only the windows this call hid. On restore, pop-ups the program hid
      // itself stay hidden.
      w->hiddenWithOwner = true;
      CallWindow(h, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
      if ((w = FindWindow(h)) == nullptr) continue;
      const RECT before = WindowScreenRect(*w);
      w->visible = false;
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      ExposeScreenArea(before, h);
      NotifyBackend(h, kChangedVisible);
    } else if (!hide && w->hiddenWithOwner) {
      w->hiddenWithOwner = false;
      CallWindow(h, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
      if ((w = FindWindow(h)) == nullptr) continue;
      w->visible = true;
      w->style |= WS_VISIBLE;
      InvalidateTree(*w, true);
      NotifyBackend(h, kChangedVisible);
    }
  }
}

void Minimize(HWND hwnd, bool activate) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || w->minimized) {
    if (w != nullptr && activate) Activate(hwnd, WA_ACTIVE);
    return;
  }
  // restoredRect is saved only for a normal window. A maximised window that is minimised keeps its
  // pre-maximise rect, so restoring goes back there.
  if (!w->maximized) w->restoredRect = w->rect;
  w->minimized = true;
  w->style |= WS_MINIMIZE;
  HideOwnedForMinimize(hwnd, true);
  if ((w = FindWindow(hwnd)) == nullptr) return;
  const bool wasVisible = w->visible;
  // A hidden window is shown without activation first, so that the minimised window is visible.
  if (!wasVisible) ShowState(hwnd, true, false);
  if ((w = FindWindow(hwnd)) == nullptr) return;
  Place(hwnd,
        RECT{kMinimizedOrigin, kMinimizedOrigin, kMinimizedOrigin + kMinimizedWidth,
             kMinimizedOrigin + kMinimizedHeight},
        0);
  NotifyBackend(hwnd, kChangedState);
  if (activate) {
    Activate(hwnd, WA_ACTIVE);
  } else if (TheCore().active == hwnd) {
    Deactivate(hwnd);
  }
}

void Maximize(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return;
  const bool wasMinimized = w->minimized;
  if (!w->maximized && !w->minimized) w->restoredRect = w->rect;
  w->minimized = false;
  w->maximized = true;
  w->style = (w->style & ~static_cast<DWORD>(WS_MINIMIZE)) | WS_MAXIMIZE;
  // The frame lies just outside the screen; the caption and client fill it.
  RECT insets = FrameInsets(w->style, w->exStyle, false);
  Backend& backend = TheBackend();
  // Example: a 640x480 screen with left, right and bottom insets of 4 gives {-4,-4,644,484}.
  RECT full = {-insets.left, -insets.left, backend.ScreenWidth() + insets.right,
               backend.ScreenHeight() + insets.bottom};
  if (!w->visible) ShowState(hwnd, true, false);
  // The window is activated and raised before it is resized, so the resize happens with it already
  // on top.
  Activate(hwnd, WA_ACTIVE);
  Place(hwnd, full, 0);
  NotifyBackend(hwnd, kChangedState);
  // Owned pop-ups hidden by an earlier minimise come back only when this call leaves the minimised
  // state.
  if (wasMinimized) HideOwnedForMinimize(hwnd, false);
}

void Restore(HWND hwnd, bool activate) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return;
  const bool wasMinimized = w->minimized;
  if (w->minimized || w->maximized) {
    w->minimized = false;
    w->maximized = false;
    w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
    if (!w->visible) ShowState(hwnd, true, false);
    if (activate) Activate(hwnd, WA_ACTIVE);
    if ((w = FindWindow(hwnd)) == nullptr) return;
    // The window is looked up again because showing and activating can run handlers that destroy
    // it.
    Place(hwnd, w->restoredRect, 0);
    NotifyBackend(hwnd, kChangedState);
    if (wasMinimized) HideOwnedForMinimize(hwnd, false);
  } else {
    ShowState(hwnd, true, activate);
  }
}

void DestroyTree(HWND hwnd);

void SendDestroy(HWND hwnd) {
  // WM_DESTROY reaches a parent before its children. The child list is copied because handlers may
  // change it.
  CallWindow(hwnd, WM_DESTROY, 0, 0);
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return;
  std::vector<HWND> children = w->children;
  for (HWND child : children) {
    if (FindWindow(child) != nullptr) SendDestroy(child);
  }
}

void SendNcDestroyAndFree(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return;
  std::vector<HWND> children = w->children;
  // Children are freed first, so WM_NCDESTROY reaches the deepest windows before their parents.
  for (HWND child : children) SendNcDestroyAndFree(child);
  CallWindow(hwnd, WM_NCDESTROY, 0, 0);
  w = FindWindow(hwnd);
  if (w == nullptr) return;
  Core& core = TheCore();
  KillWindowTimers(hwnd);
  RemoveWindowMessages(hwnd);
  ReleaseWindowGL(hwnd);
  DropWindowDCs(hwnd);
  if (core.focus == hwnd) core.focus = nullptr;
  if (core.active == hwnd) core.active = nullptr;
  if (core.mouseCapture == hwnd) core.mouseCapture = nullptr;
  if (Window* parent = FindWindow(w->parent)) RemoveFrom(parent->children, hwnd);
  RemoveFrom(core.topLevel, hwnd);
  if (core.backend != nullptr) core.backend->WindowDestroyed(hwnd);
  // The Window object moves to deadWindows instead of being freed. Pointers still held by callers
  // further up the stack stay valid, and alive reports that the window is gone.
  w->alive = false;
  auto it = core.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  core.deadWindows.push_back(std::move(it->second));
  core.windows.erase(it);
}

void DestroyTree(HWND hwnd) {
  Core& core = TheCore();
  Window* w = FindWindow(hwnd);
  // The destroying flag stops re-entry. DestroyWindow and messages sent during destruction won't
  // start a second teardown of the same window.
  if (w == nullptr || w->destroying) return;
  w->destroying = true;
  // Owned windows go first, each completely.
  std::vector<HWND> owned;
  for (HWND h : core.topLevel) {
    Window* o = FindWindow(h);
    if (o != nullptr && o->owner == hwnd) owned.push_back(h);
  }
  // Each owned window is torn down completely, with all its messages, before its owner gets
  // WM_DESTROY.
  for (HWND h : owned) DestroyTree(h);
  if ((w = FindWindow(hwnd)) == nullptr) return;
  if (w->visible) {
    const RECT before = WindowScreenRect(*w);
    const bool wasShown = ReallyVisible(*w);
    w->visible = false;
    if (wasShown) ExposeScreenArea(before, hwnd);
    NotifyBackend(hwnd, kChangedVisible);
  }
  // Activation moves elsewhere before WM_DESTROY, so the dying window isn't offered activation or
  // focus again.
  if (core.active == hwnd) Deactivate(hwnd);
  if (core.focus == hwnd) core.focus = nullptr;
  SendDestroy(hwnd);
  SendNcDestroyAndFree(hwnd);
}

}  // namespace

// Popups and overlapped windows both count as top-level; only WS_CHILD makes a child.
bool IsTopLevel(const Window& w) { return (w.style & WS_CHILD) == 0; }

bool ReallyVisible(const Window& w) {
  const Window* c = &w;
  // The walk climbs parents until it reaches a top-level window. A child whose parent no longer
  // exists counts as hidden.
  while (c != nullptr) {
    if (!c->visible) return false;
    if (!(c->style & WS_CHILD)) return true;
    c = FindWindow(c->parent);
  }
  return false;
}

HWND RootOf(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  // The walk stops at the first top-level window. If a child's parent is gone, it returns that
  // child itself.
  while (w != nullptr && (w->style & WS_CHILD)) {
    Window* parent = FindWindow(w->parent);
    if (parent == nullptr) break;
    w = parent;
  }
  return w != nullptr ? w->handle : nullptr;
}

RECT WindowScreenRect(const Window& w) {
  // A child's rect is relative to its parent's client origin. Example: parent client at (100,50)
  // and child rect {10,10,60,30} give {110,60,160,80}.
  if (IsTopLevel(w)) return w.rect;
  Window* parent = FindWindow(w.parent);
  if (parent == nullptr) return w.rect;
  POINT origin = ClientOrigin(*parent);
  return Offset(w.rect, origin.x, origin.y);
}

RECT ClientRectOf(const Window& w) {
  // A minimised window has an empty client area. Otherwise the frame insets are subtracted and the
  // result is clamped at zero. Example: 200x100 with insets left 4, right 4, top 23, bottom 4
  // gives {0,0,192,73}.
  if (w.minimized) return RECT{0, 0, 0, 0};
  RECT insets = FrameInsets(w.style, w.exStyle, !IsTopLevel(w));
  int width = std::max(0, Width(w.rect) - insets.left - insets.right);
  int height = std::max(0, Height(w.rect) - insets.top - insets.bottom);
  return RECT{0, 0, width, height};
}

RECT ClientScreenRect(const Window& w) {
  RECT screen = WindowScreenRect(w);
  RECT insets = FrameInsets(w.style, w.exStyle, !IsTopLevel(w));
  RECT client = ClientRectOf(w);
  return Offset(client, screen.left + insets.left, screen.top + insets.top);
}

void NotifyBackend(HWND hwnd, unsigned changes) {
  // With no current back-end, the change is simply not reported.
  if (Backend* backend = CurrentBackend()) backend->WindowChanged(hwnd, changes);
}

void BringToTop(HWND hwnd) {
  Core& core = TheCore();
  HWND root = RootOf(hwnd);
  Window* w = FindWindow(root);
  if (w == nullptr) return;
  // The owner chain's root goes to the top; its owned windows stay above it.
  std::vector<HWND> before = core.topLevel;
  std::vector<HWND> group;
  // The search is depth-first, so owned windows, recursively, are pushed before their owner. This
  // keeps them above it, in their previous relative order.
  auto addWithOwned = [&](HWND h, auto& self) -> void {
    for (HWND other : before) {
      Window* o = FindWindow(other);
      if (o != nullptr && o->owner == h) self(other, self);
    }
    group.push_back(h);
  };
  addWithOwned(root, addWithOwned);
  std::vector<HWND> order = group;
  for (HWND h : before) {
    if (std::find(group.begin(), group.end(), h) == group.end()) order.push_back(h);
  }
  // An unchanged order means no repaint and no notification.
  if (order == before) return;
  core.topLevel = order;
  // Parts of the raised windows that others covered are now in view.
  for (HWND raised : group) {
    Window* r = FindWindow(raised);
    if (r == nullptr || !ReallyVisible(*r)) continue;
    auto oldPos = std::find(before.begin(), before.end(), raised);
    // Only windows that were above the raised one and aren't in the group could have covered it.
    // Their overlap with its client area is invalidated in client coordinates.
    for (auto it = before.begin(); it != oldPos; ++it) {
      if (std::find(group.begin(), group.end(), *it) != group.end()) continue;
      Window* other = FindWindow(*it);
      if (other == nullptr || !ReallyVisible(*other)) continue;
      RECT overlap = Intersect(WindowScreenRect(*other), ClientScreenRect(*r));
      if (EmptyRect(overlap)) continue;
      POINT origin = ClientOrigin(*r);
      RECT local = Offset(overlap, -origin.x, -origin.y);
      InvalidateClient(*r, &local, true);
    }
    NotifyBackend(raised, kChangedZOrder);
  }
}

void Activate(HWND hwnd, int how) {
  Core& core = TheCore();
  Window* w = FindWindow(RootOf(hwnd));
  // Activation always goes to the root top-level window. Disabled windows and windows being
  // destroyed are refused.
  if (w == nullptr || !w->enabled || w->destroying) return;
  hwnd = w->handle;
  if (core.active == hwnd) {
    BringToTop(hwnd);
    return;
  }
  HWND old = core.active;
  // core.active is set before the old window hears WA_INACTIVE, so its handler already sees the
  // new active window.
  core.active = hwnd;
  if (FindWindow(old) != nullptr) {
    CallWindow(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    NotifyBackend(old, kChangedActive);
  }
  BringToTop(hwnd);
  // On a palette screen the window about to take the focus may realise its
  // palette in the foreground.
  if (PaletteScreen() && FindWindow(hwnd) != nullptr) CallWindow(hwnd, WM_QUERYNEWPALETTE, 0, 0);
  // Handlers may have destroyed hwnd or activated another window. In that case the rest of the
  // activation is dropped.
  if (FindWindow(hwnd) == nullptr || core.active != hwnd) return;
  Window* now = FindWindow(hwnd);
  // The high word of wParam tells the handler whether the window is minimised.
  CallWindow(hwnd, WM_ACTIVATE, MAKEWPARAM(how, now->minimized ? 1 : 0), reinterpret_cast<LPARAM>(old));
  NotifyBackend(hwnd, kChangedActive);
  if (FindWindow(hwnd) != nullptr && core.active == hwnd) SetFocusTo(hwnd);
}

HWND WindowAtScreenPoint(POINT p, HWND* topLevelOut) {
  Core& core = TheCore();
  *topLevelOut = nullptr;
  for (HWND h : core.topLevel) {
    Window* w = FindWindow(h);
    // Top-level windows are tried in Z order, and the first shown one whose frame holds the point
    // is taken.
    if (w == nullptr || !w->visible || !Contains(WindowScreenRect(*w), p)) continue;
    *topLevelOut = h;
    // The deepest visible child under the point; earlier siblings are on top.
    Window* current = w;
    for (;;) {
      // A point on the frame, outside the client area, belongs to the window itself and not to its
      // children.
      if (!Contains(ClientScreenRect(*current), p)) return current->handle;
      Window* hit = nullptr;
      for (HWND child : current->children) {
        Window* c = FindWindow(child);
        if (c != nullptr && c->visible && Contains(WindowScreenRect(*c), p)) {
          hit = c;
          break;
        }
      }
      if (hit == nullptr) return current->handle;
      current = hit;
    }
  }
  return nullptr;
}

void SetWindowPlacement(HWND hwnd, const RECT& newRect, UINT swpFlags) { Place(hwnd, newRect, swpFlags); }

void SetStartupShowCommand(int showCommand) { TheCore().startupShowCommand = showCommand; }

bool GetWindowInfo(HWND hwnd, WindowInfo* info) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || info == nullptr) return false;
  info->hwnd = hwnd;
  info->className = w->windowClass->name;
  info->title = w->title;
  info->style = w->style;
  info->exStyle = w->exStyle;
  info->parent = w->parent;
  info->owner = w->owner;
  info->id = w->id;
  switch (w->builtin) {
    case Builtin::kDialog: info->kind = w->messageBox ? WindowKind::kMessageBox : WindowKind::kDialog; break;
    case Builtin::kButton: info->kind = WindowKind::kButton; break;
    case Builtin::kStatic: info->kind = WindowKind::kStatic; break;
    default: info->kind = WindowKind::kProgram; break;
  }
  info->windowRect = WindowScreenRect(*w);
  info->clientRect = ClientScreenRect(*w);
  info->visible = ReallyVisible(*w);
  info->minimized = w->minimized;
  info->maximized = w->maximized;
  info->enabled = w->enabled;
  info->active = TheCore().active == hwnd;
  info->pressed = w->pressed;
  Icon* icon = FindIcon(w->icon);
  info->icon = icon != nullptr ? &icon->image : nullptr;
  Icon* classIcon = FindIcon(w->windowClass->icon);
  info->classIcon = classIcon != nullptr ? &classIcon->image : nullptr;
  // Controls draw in their dialog's font.
  const Window* fontOwner = w->fontFace.empty() && w->fontPoints == 0 ? FindWindow(w->parent) : w;
  if (fontOwner != nullptr) {
    info->fontFace = fontOwner->fontFace;
    info->fontPoints = fontOwner->fontPoints;
  }
  info->pixelFormat = w->pixelFormat;
  return true;
}

std::vector<HWND> TopLevelWindows() { return TheCore().topLevel; }

std::vector<HWND> ChildWindows(HWND parent) {
  Window* w = FindWindow(parent);
  return w != nullptr ? w->children : std::vector<HWND>{};
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  // Each window comes before its children: a depth-first walk in Z order.
  auto add = [&](HWND h, auto& self) -> void {
    out.push_back(h);
    for (HWND c : ChildWindows(h)) self(c, self);
  };
  for (HWND h : TheCore().topLevel) add(h, add);
  return out;
}

HWND CreateWindowInternal(DWORD exStyle, const WindowClass* cls, LPCSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  Core& core = TheCore();
  const bool child = (style & WS_CHILD) != 0;
  Window* parentWindow = FindWindow(parent);
  // A child needs an existing parent. A non-null parent handle that doesn't exist also fails, even
  // for a top-level window.
  if (child && parentWindow == nullptr) return nullptr;
  if (parent != nullptr && parentWindow == nullptr) return nullptr;
  // Overlapped windows always have a caption and clip their siblings.
  if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;

  auto window = std::make_unique<Window>();
  Window& w = *window;
  w.handle = reinterpret_cast<HWND>(NewHandleValue());
  w.windowClass = cls;
  w.proc = cls->proc;
  w.builtin = cls->builtin;
  // WS_VISIBLE, WS_MINIMIZE and WS_MAXIMIZE are stripped here and applied after WM_CREATE through
  // ShowWindow or ShowState. That way the window only shows once it has been created.
  w.style = style & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w.exStyle = exStyle;
  w.title = windowName != nullptr && !IS_INTRESOURCE(windowName) ? windowName : "";
  w.instance = instance;
  w.enabled = (style & WS_DISABLED) == 0;
  if (child) {
    w.parent = parent;
    w.id = static_cast<int>(reinterpret_cast<uintptr_t>(menu));
  } else if (parent != nullptr) {
    // A top-level window with a parent is owned by that parent's root.
    w.owner = RootOf(parent);
  }
  Backend& backend = TheBackend();
  if (!child && !(style & WS_POPUP)) {
    // Default places and sizes of overlapped windows, as the platform cascades them.
    if (x == CW_USEDEFAULT) {
      x = 26;
      y = 26;
    }
    if (width == CW_USEDEFAULT) {
      // Example: a 640x480 screen gives a 480x360 window at (26,26).
      width = backend.ScreenWidth() * 3 / 4;
      height = backend.ScreenHeight() * 3 / 4;
    }
  } else {
    // Children and popups given CW_USEDEFAULT get zero place and size.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  // Negative sizes are clamped to zero.
  w.rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w.restoredRect = w.rect;
  HWND hwnd = w.handle;
  core.windows[reinterpret_cast<uintptr_t>(hwnd)] = std::move(window);
  if (child) {
    // New top-level windows go to the top of the Z order.
    parentWindow->children.push_back(hwnd);  // new children go below their siblings
  } else {
    core.topLevel.insert(core.topLevel.begin(), hwnd);
  }
  // CS_OWNDC classes get their device context before any message is sent.
  if (cls->style & CS_OWNDC) GetOwnOrNewDC(*FindWindow(hwnd));

  // CREATESTRUCTA lists its fields in this order. The program sees the style as it passed it, with
  // WS_VISIBLE and the others still set.
  CREATESTRUCTA cs = {param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                      windowName, cls->name.c_str(), exStyle};
  // A zero from WM_NCCREATE or -1 from WM_CREATE tears the window down and fails the creation.
  // After each message the window is checked again, because the handler may have destroyed it.
  if (CallWindow(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
    DestroyTree(hwnd);
    return nullptr;
  }
  if (FindWindow(hwnd) == nullptr) return nullptr;
  // The back-end learns of the window between the two creation messages.
  backend.WindowCreated(hwnd);
  if (CallWindow(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyTree(hwnd);
    return nullptr;
  }
  if (FindWindow(hwnd) == nullptr) return nullptr;
  if (style & WS_MINIMIZE) {
    ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
  } else if (style & WS_MAXIMIZE) {
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  } else if (style & WS_VISIBLE) {
    ShowState(hwnd, true, !child);
  }
  return FindWindow(hwnd) != nullptr ? hwnd : nullptr;
}

const WindowClass* FindWindowClass(const char* name) { return FindClass(name); }

const WindowClass* AddClass(const WindowClass& cls) {
  auto& classes = TheCore().classes;
  // The class is copied. The returned pointer stays valid while the class list grows, because each
  // class is held through its own unique_ptr.
  classes.push_back(std::make_unique<WindowClass>(cls));
  return classes.back().get();
}

}  // namespace layer

using namespace layer;

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == '\0')
    return 0;
  TheBackend();
  // Names are compared without regard to case, so "Foo" and "FOO" count as one class.
  if (FindWindowClass(wc->lpszClassName) != nullptr) return 0;  // already registered
  WindowClass cls;
  cls.name = wc->lpszClassName;
  cls.style = wc->style;
  cls.proc = wc->lpfnWndProc;
  cls.instance = wc->hInstance;
  cls.icon = wc->hIcon;
  cls.cursor = wc->hCursor;
  cls.background = wc->hbrBackground;
  AddClass(cls);
  // Atoms of registered classes lie in 0xC000..0xFFFF.
  return static_cast<ATOM>(0xC000 + TheCore().classes.size());
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  TheBackend();
  // Only a string class name works, because integer atoms aren't looked up.
  const WindowClass* cls = FindWindowClass(className);
  if (cls == nullptr) return nullptr;
  return CreateWindowInternal(exStyle, cls, windowName, style, x, y, width, height, parent, menu, instance,
                              param);
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || w->builtin == Builtin::kDesktop) return FALSE;
  // A window already being torn down reports success without starting again.
  if (w->destroying) return TRUE;
  HWND parent = w->parent;
  RECT area = WindowScreenRect(*w);
  bool shown = ReallyVisible(*w) && (w->style & WS_CHILD);
  DestroyTree(hwnd);
  // Top-level windows had their screen area exposed during teardown. For a shown child, the part
  // of the parent's client area it covered is invalidated here, in parent client coordinates.
  if (shown) {
    if (Window* p = FindWindow(parent)) {
      RECT client = ClientScreenRect(*p);
      RECT local = Offset(Intersect(area, client), -client.left, -client.top);
      InvalidateClient(*p, &local, true);
    }
  }
  return TRUE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || w->builtin == Builtin::kDesktop) return FALSE;
  // The return value is the window's own visible flag before the call, regardless of whether its
  // ancestors are shown.
  const BOOL wasVisible = w->visible ? TRUE : FALSE;
  const bool child = !IsTopLevel(*w);
  // SW_SHOWDEFAULT is replaced by the show command the process was started with.
  if (cmdShow == SW_SHOWDEFAULT) cmdShow = TheCore().startupShowCommand;
  switch (cmdShow) {
    case SW_HIDE: ShowState(hwnd, false, false); break;
    // Children are never activated by showing them; only top-level windows are.
    case SW_SHOWNORMAL: Restore(hwnd, !child); break;
    case SW_SHOWNOACTIVATE: Restore(hwnd, false); break;
    case SW_SHOWMINIMIZED: Minimize(hwnd, true); break;
    case SW_SHOWMAXIMIZED: Maximize(hwnd); break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: Minimize(hwnd, false); break;
    case SW_SHOWNA: ShowState(hwnd, true, false); break;
    case SW_RESTORE: Restore(hwnd, !child); break;
    case SW_SHOW:
    default: ShowState(hwnd, true, !child); break;
  }
  return wasVisible;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || w->builtin == Builtin::kDesktop) return FALSE;
  cx = std::max(0, cx);
  cy = std::max(0, cy);
  // Example: a minimised window moved to (50,60) with cx 300 gets restoredRect {50,60,350,...}.
  // Its on-screen rect stays parked.
  if (w->minimized) {
    // A minimised window keeps its place among the icons; what changes is
    // the size and place it will have when restored.
    RECT& r = w->restoredRect;
    if (!(flags & SWP_NOMOVE)) r = Offset(r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) r = RECT{r.left, r.top, r.left + cx, r.top + cy};
  }
  // HWND_TOP is the only insertAfter value acted on.
  if (!(flags & SWP_NOZORDER) && IsTopLevel(*w) && insertAfter == HWND_TOP) BringToTop(hwnd);
  // Only a shown top-level window is activated.
  if (!(flags & SWP_NOACTIVATE) && IsTopLevel(*w) && w->visible) Activate(hwnd, WA_ACTIVE);
  // Activation can run handlers that destroy the window. It still counts as success.
  if ((w = FindWindow(hwnd)) == nullptr) return TRUE;
  if (!w->minimized) {
    RECT r = w->rect;
    RECT target = r;
    if (!(flags & SWP_NOMOVE)) target = Offset(target, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) target = RECT{target.left, target.top, target.left + cx, target.top + cy};
    Place(hwnd, target, 0);
  }
  // Showing and hiding come after the move, so the window appears at or vanishes from its new
  // place.
  if (flags & SWP_SHOWWINDOW) ShowState(hwnd, true, false);
  if (flags & SWP_HIDEWINDOW) ShowState(hwnd, false, false);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL /*repaint*/) {
  // The repaint flag is not used; invalidation comes from Place either way.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI IsWindow(HWND hwnd) { return FindWindow(hwnd) != nullptr ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  return w != nullptr && ReallyVisible(*w) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  return w != nullptr && w->minimized ? TRUE : FALSE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = WindowScreenRect(*w);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || rect == nullptr) return FALSE;
  *rect = ClientRectOf(*w);
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, POINT* point) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  RECT client = ClientScreenRect(*w);
  // The client origin in screen coordinates is added to the point. ScreenToClient below subtracts
  // it.
  point->x += client.left;
  point->y += client.top;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, POINT* point) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || point == nullptr) return FALSE;
  RECT client = ClientScreenRect(*w);
  point->x -= client.left;
  point->y -= client.top;
  return TRUE;
}

HWND WINAPI GetParent(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return nullptr;
  // A child reports its parent; a top-level window reports its owner.
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (FindWindow(hwnd) == nullptr) return FALSE;
  // The text goes through WM_SETTEXT, so the window procedure decides how it is stored.
  return CallWindow(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  if (FindWindow(hwnd) == nullptr || text == nullptr || maxCount <= 0) return 0;
  // The text is read through WM_GETTEXT, and its result is the count returned.
  return static_cast<int>(CallWindow(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return FALSE;
  // The return value is whether the window was disabled before the call.
  const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
  const bool now = enable != FALSE;
  if (w->enabled != now) {
    w->enabled = now;
    if (now) {
      w->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
      w->style |= WS_DISABLED;
      Core& core = TheCore();
      // Disabling drops the focus and the mouse capture directly, without WM_KILLFOCUS.
      if (core.focus == hwnd) core.focus = nullptr;
      if (core.mouseCapture == hwnd) core.mouseCapture = nullptr;
    }
    // WM_ENABLE and the back-end notice are sent only when the state actually changes.
    CallWindow(hwnd, WM_ENABLE, now ? TRUE : FALSE, 0);
    NotifyBackend(hwnd, kChangedState);
  }
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  return w != nullptr && w->enabled ? TRUE : FALSE;
}

HWND WINAPI GetActiveWindow(void) { return TheCore().active; }
HWND WINAPI GetFocus(void) { return TheCore().focus; }
HWND WINAPI GetDesktopWindow(void) { return TheCore().desktop; }
