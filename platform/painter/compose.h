// The whole picture of a top-level window the layer draws.
#pragma once

#include <cairo.h>

#include "platform/win32.h"

namespace painter {

// Whether the layer draws `root` (a top-level window): dialogs and message boxes.
bool DrawnByLayer(HWND root);

// Draws `root`'s client area within `area` (its client coordinates) on `cr`,
// whose origin is the client area's top left: the background, then every
// visible control from the bottom of the Z order up. The same state gives
// the same pixels whatever was drawn there before.
void ComposeWindow(cairo_t* cr, HWND root, const RECT& area, COLORREF background);

}  // namespace painter
