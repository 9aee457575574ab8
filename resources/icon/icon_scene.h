// The program's icon as a drawing: an elliptical orbit with its two foci, the
// attracting centre at one of them and the body on its way round, on a dark
// tile. The same shapes give every picture of the icon: the .ico images, the
// PNG images of every size and the SVG.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

// The size the artwork is designed at, and the size of the .ico images.
constexpr int kIconSize = 32;

enum class Shape { kTile, kDisc, kOrbit, kSegment };

// One shape, in the pixel coordinates of a square image (y down).
struct Layer {
  Shape shape;
  // tile: x1 is the side; disc: the centre (x0, y0); segment: the end points;
  // orbit: the centre (x0, y0) and the semi-axes (x1 along x, y1 along y).
  double x0, y0, x1, y1;
  double size;       // tile: corner radius; disc: radius; segment, orbit: half the stroke width
  uint32_t rgb;      // 0xRRGGBB in the smooth pictures
  double size16;     // radius or half width in the 16-colour image (32 pixels, hinted)
  uint8_t index16;   // colour in the 16-colour image, an index into the standard 16
};

// The shapes of an image `side` pixels square, back to front; the tile comes
// first and decides which pixels are opaque. With `hinted`, the centre row
// and the ends of the orbit, its foci and the body sit on pixel centres, and
// no stroke is thinner than a pixel nor a disc smaller than two: hard, clear
// shapes in small images.
std::vector<Layer> IconScene(int side, bool hinted);

}  // namespace icon
