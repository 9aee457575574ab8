#include "platform/painter/painter.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/window_queries.h"
#include "platform/painter/compose.h"
#include "platform/painter/edges.h"

namespace painter {

namespace {

HWND TopLevelOf(HWND hwnd) {
  layer::WindowInfo info;
  while (layer::GetWindowInfo(hwnd, &info) && info.parent != nullptr) hwnd = info.parent;
  return hwnd;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

RECT Clip(const RECT& r, int width, int height) {
  RECT c = {std::max(0, static_cast<int>(r.left)), std::max(0, static_cast<int>(r.top)),
            std::min(width, static_cast<int>(r.right)), std::min(height, static_cast<int>(r.bottom))};
  if (c.right <= c.left || c.bottom <= c.top) c = RECT{0, 0, 0, 0};
  return c;
}

}  // namespace

Canvases::~Canvases() {
  for (auto& entry : canvases_) cairo_surface_destroy(entry.second.surface);
}

bool Canvases::Paint(HWND hwnd, const RECT& area, HWND* root, RECT* changed) {
  return Repaint(hwnd, area, nullptr, root, changed);
}

bool Canvases::Fill(HWND hwnd, const RECT& area, COLORREF colour, HWND* root, RECT* changed) {
  return Repaint(hwnd, area, &colour, root, changed);
}

cairo_surface_t* Canvases::Find(HWND root) const {
  auto it = canvases_.find(root);
  return it == canvases_.end() ? nullptr : it->second.surface;
}

void Canvases::Drop(HWND root) {
  auto it = canvases_.find(root);
  if (it == canvases_.end()) return;
  cairo_surface_destroy(it->second.surface);
  canvases_.erase(it);
}

bool Canvases::Repaint(HWND hwnd, const RECT& area, const COLORREF* background, HWND* root, RECT* changed) {
  const HWND top = TopLevelOf(hwnd);
  layer::WindowInfo window, topInfo;
  if (!DrawnByLayer(top) || !layer::GetWindowInfo(hwnd, &window) || !layer::GetWindowInfo(top, &topInfo))
    return false;
  const int width = std::max(1, Width(topInfo.clientRect));
  const int height = std::max(1, Height(topInfo.clientRect));

  auto it = canvases_.find(top);
  if (it == canvases_.end()) it = canvases_.emplace(top, Canvas{nullptr, ButtonFace()}).first;
  Canvas& canvas = it->second;
  if (background != nullptr && hwnd == top) canvas.background = *background & 0xFFFFFF;
  // The area in the top-level window's client coordinates.
  RECT target = {area.left + window.clientRect.left - topInfo.clientRect.left,
                 area.top + window.clientRect.top - topInfo.clientRect.top,
                 area.right + window.clientRect.left - topInfo.clientRect.left,
                 area.bottom + window.clientRect.top - topInfo.clientRect.top};
  if (canvas.surface == nullptr || cairo_image_surface_get_width(canvas.surface) != width ||
      cairo_image_surface_get_height(canvas.surface) != height) {
    cairo_surface_destroy(canvas.surface);
    canvas.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    target = RECT{0, 0, width, height};  // nothing of a new canvas is known yet
    const cairo_status_t status = cairo_surface_status(canvas.surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      // Too big, or no memory: the window cannot be drawn at this size.
      // Said once a size; the back-end shows its plain background meanwhile.
      if (canvas.failedWidth != width || canvas.failedHeight != height) {
        std::fprintf(stderr, "kelvane: cannot make a %dx%d picture for the window \"%s\": %s\n", width, height,
                     topInfo.title.c_str(), cairo_status_to_string(status));
        canvas.failedWidth = width;
        canvas.failedHeight = height;
      }
      cairo_surface_destroy(canvas.surface);
      canvas.surface = nullptr;
      return false;
    }
    canvas.failedWidth = canvas.failedHeight = 0;
  }
  target = Clip(target, width, height);
  if (Width(target) > 0) {
    cairo_t* cr = cairo_create(canvas.surface);
    ComposeWindow(cr, top, target, canvas.background);
    cairo_destroy(cr);
    cairo_surface_flush(canvas.surface);
  }
  *root = top;
  *changed = target;
  return true;
}

}  // namespace painter
