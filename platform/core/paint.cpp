// Update regions, painting, device contexts and background brushes.
//
// A window's update region is kept as its bounding rectangle, which is what
// BeginPaint reports in rcPaint anyway.
#include <algorithm>

#include "platform/core/core.h"
#include "platform/core/window_queries.h"

namespace layer {

namespace {

constexpr int kSystemColourCount = 31;

// Invalidates what of a screen area falls on a window and its children.
void InvalidateScreenArea(Window& w, const RECT& area) {
  if (!ReallyVisible(w) || w.minimized) return;
  RECT client = ClientScreenRect(w);
  RECT overlap = Intersect(area, client);
  if (!EmptyRect(overlap)) {
    RECT local = Offset(overlap, -client.left, -client.top);
    InvalidateClient(w, &local, true);
  }
  for (HWND child : w.children) {
    if (Window* c = FindWindow(child)) InvalidateScreenArea(*c, area);
  }
}

HBRUSH StockBrush(int index) {
  Core& core = TheCore();
  // Stock brushes are made once per reset, on first use.
  for (auto& entry : core.brushes) {
    Brush& b = *entry.second;
    if (b.stockIndex == index) return b.handle;
  }
  auto brush = std::make_unique<Brush>();
  brush->handle = reinterpret_cast<HBRUSH>(NewHandleValue());
  brush->stock = true;
  brush->stockIndex = index;
  brush->null = index == NULL_BRUSH;
  brush->colour = index == WHITE_BRUSH ? RGB(255, 255, 255) : RGB(0, 0, 0);
  HBRUSH handle = brush->handle;
  core.brushes[reinterpret_cast<uintptr_t>(handle)] = std::move(brush);
  return handle;
}

}  // namespace

COLORREF SystemColour(int index) {
  // The classic theme's colours.
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    default: return RGB(192, 192, 192);
  }
}

void InvalidateClient(Window& w, const RECT* rect, bool erase) {
  RECT client = ClientRectOf(w);
  RECT area = rect != nullptr ? Intersect(*rect, client) : client;
  if (EmptyRect(area)) return;
  w.update = w.invalid ? Union(w.update, area) : area;
  w.invalid = true;
  if (erase) w.eraseNeeded = true;
}

void ValidateAll(Window& w) {
  w.invalid = false;
  w.update = RECT{0, 0, 0, 0};
}

void ExposeScreenArea(const RECT& area, HWND below) {
  Core& core = TheCore();
  if (EmptyRect(area)) return;
  Window* b = FindWindow(below);
  if (b != nullptr && !IsTopLevel(*b)) {
    Window* parent = FindWindow(b->parent);
    if (parent == nullptr) return;
    RECT client = ClientScreenRect(*parent);
    RECT overlap = Intersect(area, client);
    if (!EmptyRect(overlap)) {
      RECT local = Offset(overlap, -client.left, -client.top);
      InvalidateClient(*parent, &local, true);
    }
    auto it = std::find(parent->children.begin(), parent->children.end(), below);
    if (it == parent->children.end()) return;
    std::vector<HWND> lower(it + 1, parent->children.end());
    for (HWND h : lower) {
      if (Window* c = FindWindow(h)) InvalidateScreenArea(*c, area);
    }
    return;
  }
  auto it = std::find(core.topLevel.begin(), core.topLevel.end(), below);
  std::vector<HWND> lower(it == core.topLevel.end() ? core.topLevel.begin() : it + 1, core.topLevel.end());
  for (HWND h : lower) {
    if (Window* w = FindWindow(h)) InvalidateScreenArea(*w, area);
  }
}

HDC GetOwnOrNewDC(Window& w) {
  Core& core = TheCore();
  if (w.ownDC != nullptr) return w.ownDC;
  auto dc = std::make_unique<DeviceContext>();
  dc->handle = reinterpret_cast<HDC>(NewHandleValue());
  dc->window = w.handle;
  dc->selectedPalette = core.defaultPalette;
  HDC handle = dc->handle;
  if (w.windowClass->style & CS_OWNDC) {
    dc->own = true;
    w.ownDC = handle;
  }
  core.dcs[reinterpret_cast<uintptr_t>(handle)] = std::move(dc);
  return handle;
}

void DropWindowDCs(HWND hwnd) {
  Core& core = TheCore();
  for (auto it = core.dcs.begin(); it != core.dcs.end();) {
    if (it->second->window == hwnd) {
      if (core.currentDC == it->second->handle) core.currentDC = nullptr;
      it->second->released = true;
      core.deadDCs.push_back(std::move(it->second));
      it = core.dcs.erase(it);
    } else {
      ++it;
    }
  }
}

bool FillBackground(Window& w, HDC /*hdc*/) {
  HBRUSH brush = w.windowClass->background;
  if (brush == nullptr) return false;
  COLORREF colour;
  const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  if (value >= 1 && value <= kSystemColourCount + 1) {
    colour = SystemColour(static_cast<int>(value) - 1);  // (HBRUSH)(COLOR_x + 1)
  } else if (Brush* b = FindBrush(brush)) {
    if (b->null) return false;
    colour = b->colour & 0xFFFFFF;
  } else {
    return false;
  }
  TheBackend().FillClient(w.handle, ClientRectOf(w), colour);
  return true;
}

}  // namespace layer

using namespace layer;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (hwnd == nullptr) {
    for (HWND h : AllWindows()) {
      if (Window* w = FindWindow(h)) InvalidateClient(*w, nullptr, erase != FALSE);
    }
    return TRUE;
  }
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return FALSE;
  InvalidateClient(*w, rect, erase != FALSE);
  // Children are part of their parent's picture unless it clips them out.
  if (!(w->style & WS_CLIPCHILDREN)) {
    RECT client = ClientScreenRect(*w);
    RECT area = rect != nullptr ? Offset(*rect, client.left, client.top) : client;
    for (HWND child : w->children) {
      Window* c = FindWindow(child);
      if (c == nullptr || !c->visible) continue;
      RECT childClient = ClientScreenRect(*c);
      RECT overlap = Intersect(area, childClient);
      if (EmptyRect(overlap)) continue;
      RECT local = Offset(overlap, -childClient.left, -childClient.top);
      InvalidateClient(*c, &local, erase != FALSE);
    }
  }
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return FALSE;
  if (rect == nullptr) {
    ValidateAll(*w);
    return TRUE;
  }
  if (!w->invalid) return TRUE;
  RECT u = w->update;
  RECT v = *rect;
  // With a bounding rectangle only whole sides can be taken off.
  if (v.left <= u.left && v.right >= u.right) {
    if (v.top <= u.top && v.bottom >= u.bottom) {
      ValidateAll(*w);
      return TRUE;
    }
    if (v.top <= u.top && v.bottom > u.top) u.top = v.bottom;
    else if (v.bottom >= u.bottom && v.top < u.bottom) u.bottom = v.top;
  } else if (v.top <= u.top && v.bottom >= u.bottom) {
    if (v.left <= u.left && v.right > u.left) u.left = v.right;
    else if (v.right >= u.right && v.left < u.right) u.right = v.left;
  }
  if (EmptyRect(u)) {
    ValidateAll(*w);
  } else {
    w->update = u;
  }
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return FALSE;
  if (w->invalid && ReallyVisible(*w) && !w->minimized) CallWindow(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = FindWindow(hwnd);
  if (w == nullptr || ps == nullptr) return nullptr;
  HDC hdc = GetOwnOrNewDC(*w);
  *ps = PAINTSTRUCT{};
  ps->hdc = hdc;
  ps->rcPaint = w->invalid ? w->update : RECT{0, 0, 0, 0};
  const bool erase = w->eraseNeeded;
  ValidateAll(*w);
  w->eraseNeeded = false;
  if (erase) {
    // A zero answer leaves the erasing to the painter (fErase TRUE).
    LRESULT erased = CallWindow(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    ps->fErase = erased == 0 ? TRUE : FALSE;
  }
  return hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (FindWindow(hwnd) == nullptr || ps == nullptr) return FALSE;
  DeviceContext* dc = FindDC(ps->hdc);
  if (dc != nullptr && !dc->own) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
  if (hwnd == nullptr) hwnd = TheCore().desktop;
  Window* w = FindWindow(hwnd);
  if (w == nullptr) return nullptr;
  return GetOwnOrNewDC(*w);
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (dc == nullptr) return 0;
  if (hwnd != nullptr && dc->window != hwnd) return 0;
  if (dc->own) return 1;  // a private context lives as long as its window
  Core& core = TheCore();
  if (core.currentDC == hdc) return 1;  // still in use by the current rendering context
  auto it = core.dcs.find(reinterpret_cast<uintptr_t>(hdc));
  it->second->released = true;
  core.deadDCs.push_back(std::move(it->second));
  core.dcs.erase(it);
  return 1;
}

HWND WINAPI WindowFromDC(HDC hdc) {
  DeviceContext* dc = FindDC(hdc);
  if (dc == nullptr) return nullptr;
  return dc->window == TheCore().desktop ? nullptr : dc->window;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
  TheBackend();
  auto brush = std::make_unique<Brush>();
  brush->handle = reinterpret_cast<HBRUSH>(NewHandleValue());
  brush->colour = colour & 0xFFFFFF;
  HBRUSH handle = brush->handle;
  TheCore().brushes[reinterpret_cast<uintptr_t>(handle)] = std::move(brush);
  return handle;
}

HGDIOBJ WINAPI GetStockObject(int object) {
  switch (object) {
    case WHITE_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: return StockBrush(object);
    default: return nullptr;
  }
}
