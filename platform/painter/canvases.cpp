/*
 * Keeps one RGB24 cairo picture for each top-level window the layer draws, in a map keyed by that
 * window. Paint and Fill find the top-level window of the one given and move the area into its
 * client coordinates. They remake the picture when the client size has changed, then redraw the
 * area through ComposeWindow and report which window and rectangle changed. CanvasSize and ReadRow
 * let a back-end copy the result out as RGBA, and Drop frees a window's picture.
 */
#include "platform/painter/painter.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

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
  // Example: {-5, 10, 300, 20} on a 200 x 100 canvas gives {0, 10, 200, 20}. A rectangle wholly
  // outside becomes all zeros, so its width is 0.
  if (c.right <= c.left || c.bottom <= c.top) c = RECT{0, 0, 0, 0};
  return c;
}

}  // namespace

// An RGB24 cairo image surface (32 bits a pixel, 0x00RRGGBB in native byte
// order) and what the window's background is.
struct Canvases::Canvas {
  cairo_surface_t* surface = nullptr;  // null while none could be made
  COLORREF background = 0;
  int failedWidth = 0, failedHeight = 0;  // the size no surface could be made at (said once)
};

struct Canvases::State {
  std::map<HWND, Canvas> canvases;
};

Canvases::Canvases() : state_(std::make_unique<State>()) {}

Canvases::~Canvases() {
  for (auto& entry : state_->canvases) cairo_surface_destroy(entry.second.surface);
}

bool Canvases::Paint(HWND hwnd, const RECT& area, HWND* root, RECT* changed) {
  return Repaint(hwnd, area, nullptr, root, changed);
}

bool Canvases::Fill(HWND hwnd, const RECT& area, COLORREF colour, HWND* root, RECT* changed) {
  return Repaint(hwnd, area, &colour, root, changed);
}

bool Canvases::CanvasSize(HWND root, int* width, int* height) const {
  auto it = state_->canvases.find(root);
  if (it == state_->canvases.end() || it->second.surface == nullptr) return false;
  *width = cairo_image_surface_get_width(it->second.surface);
  *height = cairo_image_surface_get_height(it->second.surface);
  return true;
}

void Canvases::ReadRow(HWND root, int x, int y, int width, uint8_t* rgba) const {
  // at() throws for an unknown window. CanvasSize must have returned true for `root`, and x to x +
  // width - 1 must lie within the picture.
  cairo_surface_t* surface = state_->canvases.at(root).surface;
  const unsigned char* row = cairo_image_surface_get_data(surface) +
                             static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(surface));
  for (int i = 0; i < width; ++i) {
    uint32_t pixel;  // 0x00RRGGBB
    std::memcpy(&pixel, row + static_cast<size_t>(x + i) * 4, 4);
    uint8_t* q = rgba + static_cast<size_t>(i) * 4;
    // Example: 0x00336699 becomes the bytes 0x33, 0x66, 0x99, 0xFF.
    q[0] = static_cast<uint8_t>(pixel >> 16);
    q[1] = static_cast<uint8_t>(pixel >> 8);
    q[2] = static_cast<uint8_t>(pixel);
    q[3] = 0xFF;
  }
}

void Canvases::Drop(HWND root) {
  auto it = state_->canvases.find(root);
  if (it == state_->canvases.end()) return;
  cairo_surface_destroy(it->second.surface);
  state_->canvases.erase(it);
}

bool Canvases::Repaint(HWND hwnd, const RECT& area, const COLORREF* background, HWND* root, RECT* changed) {
  const HWND top = TopLevelOf(hwnd);
  layer::WindowInfo window, topInfo;
  if (!DrawnByLayer(top) || !layer::GetWindowInfo(hwnd, &window) || !layer::GetWindowInfo(top, &topInfo))
    return false;
  // A client area of zero or negative size still gets a 1 x 1 picture.
  const int width = std::max(1, Width(topInfo.clientRect));
  const int height = std::max(1, Height(topInfo.clientRect));

  auto it = state_->canvases.find(top);
  if (it == state_->canvases.end()) it = state_->canvases.emplace(top, Canvas{nullptr, ButtonFace()}).first;
  Canvas& canvas = it->second;
  // Only filling the top-level window changes the remembered background; filling a child just
  // redraws its area. The COLORREF's top byte is dropped.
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
    // Cleared on success, so a later failure at a size that failed before is reported again.
    canvas.failedWidth = canvas.failedHeight = 0;
  }
  target = Clip(target, width, height);
  if (Width(target) > 0) {
    cairo_t* cr = cairo_create(canvas.surface);
    ComposeWindow(cr, top, target, canvas.background);
    cairo_destroy(cr);
    // Flushed so that ReadRow's direct reads of the surface data see this drawing.
    cairo_surface_flush(canvas.surface);
  }
  *root = top;
  *changed = target;
  // True even when the area lies wholly outside the picture; `changed` is then all zeros.
  return true;
}

}  // namespace painter
