// Icons as the layer keeps them (IconImage), drawn over what is beneath.
#pragma once

#include <cairo.h>

#include "platform/formats/icon_image.h"

namespace painter {

// The icon's side on the screen (SM_CXICON): images of other sizes are
// stretched to it.
constexpr int kIconSide = 32;

// Draws `icon` with its top left at (x, y), kIconSide pixels a side, blended
// by its alpha (transparent where its AND mask is set).
void DrawIcon(cairo_t* cr, const layer::IconImage& icon, int x, int y);

}  // namespace painter
