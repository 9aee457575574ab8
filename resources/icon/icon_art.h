// The program's icon: an elliptical orbit with its two foci, the attracting
// centre at one of them and the body on its way round, on a dark tile.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/icon/ico_writer.h"

namespace icon {

constexpr int kIconSize = 32;

// The 32 x 32 image in the standard 16 colours (4 bpp): hard edges.
IndexedImage DrawIcon16Colours();

// The 32 x 32 image in 256 colours (8 bpp): edges smoothed inside the tile.
IndexedImage DrawIcon256Colours();

// The .ico file: the 16-colour image, then the 256-colour one. The drawing
// uses exact arithmetic on sample counts, so the bytes are the same on every
// machine.
std::vector<uint8_t> DrawKelvaneIco();

}  // namespace icon
