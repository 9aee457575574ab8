#include "platform/painter/edges.h"

#include "platform/core/window_queries.h"

namespace painter {

namespace {

// Fills whole pixels only: integer rectangles need no anti-aliasing.
void FillPixels(cairo_t* cr, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

}  // namespace

COLORREF ButtonFace() { return layer::SystemColour(COLOR_BTNFACE); }

RECT Inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void SetColour(cairo_t* cr, COLORREF colour) {
  cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
}

void FillRect(cairo_t* cr, const RECT& r, COLORREF colour) {
  SetColour(cr, colour);
  FillPixels(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void FrameRect(cairo_t* cr, const RECT& r, COLORREF colour) { DrawEdge(cr, r, colour, colour); }

void DrawEdge(cairo_t* cr, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  SetColour(cr, topLeft);
  FillPixels(cr, r.left, r.top, width - 1, 1);
  FillPixels(cr, r.left, r.top, 1, height - 1);
  SetColour(cr, bottomRight);
  FillPixels(cr, r.left, r.bottom - 1, width, 1);
  FillPixels(cr, r.right - 1, r.top, 1, height);
}

}  // namespace painter
