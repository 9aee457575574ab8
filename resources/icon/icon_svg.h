// The program's icon as an SVG document, for the scalable size of the icon theme.
#pragma once

#include <string>

namespace icon {

// The shapes of IconScene as designed (not hinted), in a 32 x 32 view box:
// the rounded tile, the strokes with round caps, the discs. The same picture
// as DrawIconRgba at any size, drawn by whatever renders the SVG.
std::string DrawIconSvg();

}  // namespace icon
