#include "resources/icon/icon_art.h"

#include <algorithm>
#include <cstddef>

namespace icon {
namespace {

// The standard 16-colour palette, in its usual order.
const uint32_t kStandard16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Each pixel is sampled on a kGrid x kGrid grid; coverage is a sample count,
// so the picture depends on comparisons only and never on rounding of colours.
constexpr int kGrid = 8;
constexpr int kSamples = kGrid * kGrid;

double Square(double v) { return v * v; }

bool InsideTile(const Layer& l, double x, double y) {
  // A square of the image's size with corners rounded to the layer's radius.
  const double r = l.size, side = l.x1;
  const double qx = std::max(std::max(r - x, x - (side - r)), 0.0);
  const double qy = std::max(std::max(r - y, y - (side - r)), 0.0);
  return Square(qx) + Square(qy) <= r * r;
}

bool InsideOrbitStroke(const Layer& l, double x, double y, double halfWidth) {
  // Distance to the ellipse, to first order: |f| / |grad f| for
  // f = (dx/a)^2 + (dy/b)^2 - 1.
  const double a = l.x1, b = l.y1;
  const double dx = x - l.x0, dy = y - l.y0;
  const double f = Square(dx / a) + Square(dy / b) - 1.0;
  const double gx = 2.0 * dx / (a * a), gy = 2.0 * dy / (b * b);
  return Square(f) <= Square(halfWidth) * (Square(gx) + Square(gy));
}

bool InsideSegment(const Layer& l, double x, double y, double halfWidth) {
  const double vx = l.x1 - l.x0, vy = l.y1 - l.y0;
  const double wx = x - l.x0, wy = y - l.y0;
  double t = (vx * wx + vy * wy) / (vx * vx + vy * vy);
  t = std::min(std::max(t, 0.0), 1.0);
  return Square(wx - t * vx) + Square(wy - t * vy) <= Square(halfWidth);
}

bool Inside(const Layer& l, double size, double x, double y) {
  switch (l.shape) {
    case Shape::kTile: return InsideTile(l, x, y);
    case Shape::kDisc: return Square(x - l.x0) + Square(y - l.y0) <= Square(size);
    case Shape::kOrbit: return InsideOrbitStroke(l, x, y, size);
    case Shape::kSegment: return InsideSegment(l, x, y, size);
  }
  return false;
}

// How many of the pixel's kSamples sample points the shape covers.
int Coverage(const Layer& l, double size, int px, int py) {
  int count = 0;
  for (int sy = 0; sy < kGrid; ++sy) {
    for (int sx = 0; sx < kGrid; ++sx) {
      const double x = px + (sx + 0.5) / kGrid;
      const double y = py + (sy + 0.5) / kGrid;
      if (Inside(l, size, x, y)) ++count;
    }
  }
  return count;
}

uint32_t Blend(uint32_t under, uint32_t over, int coverage) {
  // Integer blend in eighths of coverage, rounded.
  const int alpha = (coverage * 8 + kSamples / 2) / kSamples;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int u = static_cast<int>((under >> shift) & 0xff);
    const int o = static_cast<int>((over >> shift) & 0xff);
    out |= static_cast<uint32_t>((u * (8 - alpha) + o * alpha + 4) / 8) << shift;
  }
  return out;
}

// The colour of a pixel inside the tile: every shape over the tile's colour,
// each in proportion to how much of the pixel it covers.
uint32_t SmoothColour(const std::vector<Layer>& scene, int px, int py) {
  uint32_t colour = scene[0].rgb;
  for (size_t i = 1; i < scene.size(); ++i) {
    colour = Blend(colour, scene[i].rgb, Coverage(scene[i], scene[i].size, px, py));
  }
  return colour;
}

IndexedImage BlankImage(int bitsPerPixel) {
  IndexedImage image;
  image.width = image.height = kIconSize;
  image.bitsPerPixel = bitsPerPixel;
  image.palette.assign(static_cast<size_t>(1) << bitsPerPixel, 0);
  image.pixels.assign(kIconSize * kIconSize, 0);
  image.transparent.assign(kIconSize * kIconSize, 1);
  return image;
}

}  // namespace

IndexedImage DrawIcon16Colours() {
  IndexedImage image = BlankImage(4);
  std::copy(std::begin(kStandard16), std::end(kStandard16), image.palette.begin());
  const std::vector<Layer> scene = IconScene(kIconSize, true);
  for (int py = 0; py < kIconSize; ++py) {
    for (int px = 0; px < kIconSize; ++px) {
      const size_t at = static_cast<size_t>(py * kIconSize + px);
      if (Coverage(scene[0], scene[0].size, px, py) < kSamples / 2) continue;
      image.transparent[at] = 0;
      // Hard edges: a shape paints the pixels it covers at least half of.
      uint8_t index = scene[0].index16;
      for (size_t i = 1; i < scene.size(); ++i) {
        if (Coverage(scene[i], scene[i].size16, px, py) >= kSamples / 2) index = scene[i].index16;
      }
      image.pixels[at] = index;
    }
  }
  return image;
}

IndexedImage DrawIcon256Colours() {
  IndexedImage image = BlankImage(8);
  const std::vector<Layer> scene = IconScene(kIconSize, false);
  std::vector<uint32_t> rgb(kIconSize * kIconSize, 0);
  for (int py = 0; py < kIconSize; ++py) {
    for (int px = 0; px < kIconSize; ++px) {
      const size_t at = static_cast<size_t>(py * kIconSize + px);
      // The tile's edge is the mask's edge and cannot be blended with a
      // background we do not know; everything inside it is smoothed.
      if (Coverage(scene[0], scene[0].size, px, py) < kSamples / 2) continue;
      image.transparent[at] = 0;
      rgb[at] = SmoothColour(scene, px, py);
    }
  }
  // The palette: black first (the colour under transparent pixels), then every
  // colour the picture uses, in ascending order.
  std::vector<uint32_t> used(1, 0x000000);
  for (size_t at = 0; at < rgb.size(); ++at) {
    if (!image.transparent[at]) used.push_back(rgb[at]);
  }
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  if (used.size() > image.palette.size()) return IndexedImage();  // caught by WriteIcoFile's caller
  std::copy(used.begin(), used.end(), image.palette.begin());
  for (size_t at = 0; at < rgb.size(); ++at) {
    if (image.transparent[at]) continue;
    image.pixels[at] = static_cast<uint8_t>(std::lower_bound(used.begin(), used.end(), rgb[at]) - used.begin());
  }
  return image;
}

std::vector<uint8_t> DrawKelvaneIco() {
  const IndexedImage colours16 = DrawIcon16Colours();
  const IndexedImage colours256 = DrawIcon256Colours();
  if (colours256.width == 0) return {};
  return WriteIcoFile({colours16, colours256});
}

RgbaImage DrawIconRgba(int side) {
  // Small images are hinted; from the design size up the shapes are drawn
  // exactly as designed, so the 32-pixel image is the 256-colour one.
  const std::vector<Layer> scene = IconScene(side, side < kIconSize);
  RgbaImage image;
  image.width = image.height = side;
  image.rgba.assign(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 0);
  for (int py = 0; py < side; ++py) {
    for (int px = 0; px < side; ++px) {
      const int tile = Coverage(scene[0], scene[0].size, px, py);
      if (tile == 0) continue;
      const uint32_t colour = SmoothColour(scene, px, py);
      uint8_t* out = &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(side) + static_cast<size_t>(px)) * 4];
      out[0] = static_cast<uint8_t>(colour >> 16);
      out[1] = static_cast<uint8_t>(colour >> 8);
      out[2] = static_cast<uint8_t>(colour);
      out[3] = static_cast<uint8_t>((tile * 255 + kSamples / 2) / kSamples);
    }
  }
  return image;
}

}  // namespace icon
