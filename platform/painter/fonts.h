// The fonts the painter draws text with: one Pango context for the process,
// the same in every process and on every desktop.
#pragma once

#include <pango/pango.h>

#include <string>

namespace painter {

// Drawing resolution: the dialog layout is computed at 96 dpi.
constexpr double kScreenDpi = 96.0;

// The context layouts are made in. Fonts come through fontconfig with the
// machine's own configuration (so "Arial" finds Liberation Sans, its metric
// twin), followed by rules of the painter's own that fix how glyphs are
// rasterised (grey-scale anti-aliasing, slight hinting, no subpixel order or
// LCD filter), so a user's or a desktop's font settings never change the
// pixels. The context's cairo font options say the same and round glyph
// metrics to whole pixels. Made on first use, kept for the process.
PangoContext* TextContext();

// A font description for `face` (empty: the system font) at `points` points
// as the dialog manager sizes it: an em of MulDiv(points, 96, 72) pixels.
// The caller frees it.
PangoFontDescription* DialogFont(const std::string& face, int points);

}  // namespace painter
