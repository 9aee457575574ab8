// The program's icon as pictures: the two images of the .ico and RGBA images
// of any size, all drawn from the shapes of icon_scene.h.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/icon/icon_scene.h"
#include "resources/icon/ico_writer.h"

namespace icon {

// The 32 x 32 image in the standard 16 colours (4 bpp): hard edges.
IndexedImage DrawIcon16Colours();

// The 32 x 32 image in 256 colours (8 bpp): edges smoothed inside the tile.
IndexedImage DrawIcon256Colours();

// The .ico file: the 16-colour image, then the 256-colour one. The drawing
// uses exact arithmetic on sample counts, so the bytes are the same on every
// machine.
std::vector<uint8_t> DrawKelvaneIco();

// A picture with straight (not premultiplied) alpha.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first, 4 bytes per pixel
};

// The icon `side` pixels square, smoothed like the 256-colour image, the
// tile's edge too (in its alpha). At 32 pixels every opaque pixel has the
// 256-colour image's colour; smaller images are hinted (see IconScene).
RgbaImage DrawIconRgba(int side);

}  // namespace icon
