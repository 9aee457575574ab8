/*
 * Paints a top-level window's client area onto a cairo context: the background over the requested
 * area, then its visible controls, recursively, from the bottom of the Z order up. Window
 * rectangles are moved onto the canvas by subtracting the top-level client area's top left corner.
 * Each control is clipped to its own window rectangle, and its children are clipped further to its
 * client rectangle. cairo_save and cairo_restore undo both clips before the next sibling.
 */
#include "platform/painter/compose.h"

#include "platform/core/window_queries.h"
#include "platform/painter/controls.h"
#include "platform/painter/edges.h"

namespace painter {

namespace {

RECT ToCanvas(const RECT& screen, const POINT& origin) {
  return RECT{screen.left - origin.x, screen.top - origin.y, screen.right - origin.x, screen.bottom - origin.y};
}

bool Overlaps(const RECT& a, const RECT& b) {
  // Edges that only touch do not overlap: {0,0,10,10} and {10,0,20,10} give false.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Draws the visible controls among `parent`'s children, and theirs, bottom first.
void ComposeChildren(cairo_t* cr, HWND parent, const RECT& area, const POINT& origin, COLORREF background) {
  const std::vector<HWND> children = layer::ChildWindows(parent);  // top first
  // Walked in reverse, so later siblings, higher in the Z order, are painted over earlier ones.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    layer::WindowInfo info;
    if (!layer::GetWindowInfo(*it, &info) || !info.visible) continue;
    ControlPlace place;
    place.window = ToCanvas(info.windowRect, origin);
    place.client = ToCanvas(info.clientRect, origin);
    place.font = TextFont{info.fontFace, info.fontPoints};
    place.background = background;
    if (!Overlaps(place.window, area)) continue;
    cairo_save(cr);
    cairo_rectangle(cr, place.window.left, place.window.top, place.window.right - place.window.left,
                    place.window.bottom - place.window.top);
    cairo_clip(cr);
    // Controls of other kinds paint nothing themselves, but their children are still drawn.
    if (info.kind == layer::WindowKind::kButton) {
      DrawPushButton(cr, info, place);
    } else if (info.kind == layer::WindowKind::kStatic) {
      DrawStatic(cr, info, place);
    }
    cairo_rectangle(cr, place.client.left, place.client.top, place.client.right - place.client.left,
                    place.client.bottom - place.client.top);
    cairo_clip(cr);
    ComposeChildren(cr, *it, area, origin, background);
    cairo_restore(cr);
  }
}

}  // namespace

bool DrawnByLayer(HWND root) {
  layer::WindowInfo info;
  return layer::GetWindowInfo(root, &info) && info.parent == nullptr &&
         (info.kind == layer::WindowKind::kDialog || info.kind == layer::WindowKind::kMessageBox);
}

void ComposeWindow(cairo_t* cr, HWND root, const RECT& area, COLORREF background) {
  layer::WindowInfo info;
  if (!layer::GetWindowInfo(root, &info)) return;
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
  cairo_clip(cr);
  FillRect(cr, area, background);
  const POINT origin = {info.clientRect.left, info.clientRect.top};
  ComposeChildren(cr, root, area, origin, background);
  cairo_restore(cr);
}

}  // namespace painter
