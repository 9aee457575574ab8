// The classic look's colours, and the rectangles, frames and 3-D edges that
// controls are made of. Rectangles are in canvas pixels, right and bottom
// exclusive; every line is one pixel wide and lies inside its rectangle.
#pragma once

#include <cairo.h>

#include "platform/win32.h"

namespace painter {

// The classic theme's 3-D colours around the button face.
constexpr COLORREF kHighlight = RGB(255, 255, 255);  // lit edges, top and left
constexpr COLORREF kShadow = RGB(128, 128, 128);     // inner shaded edges, bottom and right
constexpr COLORREF kDarkShadow = RGB(0, 0, 0);       // outer shaded edges
constexpr COLORREF kWindowFrame = RGB(0, 0, 0);      // WS_BORDER, the default button's frame
constexpr COLORREF kText = RGB(0, 0, 0);

// The button face (the dialog background too), from the core's theme.
COLORREF ButtonFace();

RECT Inset(const RECT& r, int by);

void SetColour(cairo_t* cr, COLORREF colour);
void FillRect(cairo_t* cr, const RECT& r, COLORREF colour);
// A one-pixel rectangle along the inside of r.
void FrameRect(cairo_t* cr, const RECT& r, COLORREF colour);
// A one-pixel 3-D edge along the inside of r: the top row and left column in
// topLeft, the bottom row and right column in bottomRight, which also takes
// the top-right and bottom-left corners.
void DrawEdge(cairo_t* cr, const RECT& r, COLORREF topLeft, COLORREF bottomRight);

}  // namespace painter
