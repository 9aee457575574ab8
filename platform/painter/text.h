// Control text, laid out with Pango and drawn with cairo.
#pragma once

#include <cairo.h>

#include <string>

#include "platform/win32.h"

namespace painter {

struct TextFont {
  std::string face;  // empty: the system font
  int points = 0;
};

enum class TextAlign { kLeft, kCentre, kRight };

// Static text: `utf8` from the top of `box`, lines broken at word boundaries
// to fit its width (a word wider than the box runs past it and is cut off),
// each line aligned as asked; cut off at the box.
void DrawWrappedText(cairo_t* cr, const std::string& utf8, const TextFont& font, const RECT& box, TextAlign align,
                     COLORREF colour);

// One line of text centred in `box` both ways (button labels), cut off at the box.
void DrawCentredLine(cairo_t* cr, const std::string& utf8, const TextFont& font, const RECT& box, COLORREF colour);

// One line of text from the top left of `box`, cut off at it.
void DrawSingleLine(cairo_t* cr, const std::string& utf8, const TextFont& font, const RECT& box, COLORREF colour);

}  // namespace painter
