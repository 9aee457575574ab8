// Dialog units to pixels, as the dialog manager converts a template's
// positions and sizes: from the base units of the template's font.
//
// The horizontal base unit is the average width of the 52 letters A-Z a-z
// ((total extent / 26 + 1) / 2), the vertical one the font's character height
// (tmHeight), both at 96 dpi. The metrics are carried as data in the code, so
// the result does not depend on the fonts installed on the machine.
#pragma once

#include <string>

#include "platform/win32.h"

namespace layer {

struct DialogBaseUnits {
  int x;  // horizontal base unit, pixels (4 dialog units)
  int y;  // vertical base unit, pixels (8 dialog units)
};

// The base units of `typeface` at `pointSize` points at 96 dpi. Faces other
// than Arial fall back to Arial's metrics. A point size of 0 or less is
// treated as the system's default dialog font size (8 points).
DialogBaseUnits DialogBaseUnitsForFont(const std::string& typeface, int pointSize);

// number * numerator / denominator with a 64-bit intermediate, rounded half
// away from zero; -1 when denominator is 0 or the result overflows an int,
// as the platform's MulDiv.
int MulDivRound(int number, int numerator, int denominator);

// Each field converted on its own: left and right MulDiv(v, base.x, 4), top
// and bottom MulDiv(v, base.y, 8). Serves for a rectangle's edges and for a
// control's {x, y, cx, cy} alike, which the dialog manager converts field by
// field (so a control's size does not depend on where it sits).
RECT DialogRectToPixels(const RECT& dialogUnits, DialogBaseUnits base);

// The character cell height in pixels at 96 dpi for a font requested at
// pointSize points (the lfHeight = -MulDiv(pointSize, 96, 72) request), i.e.
// the em height that text drawing back-ends should use.
int DialogFontPixelHeight(int pointSize);

}  // namespace layer
