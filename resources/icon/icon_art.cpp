#include "resources/icon/icon_art.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace icon {
namespace {

// The standard 16-colour palette, in its usual order.
const uint32_t kStandard16[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
enum Standard16 : uint8_t {
  kBlack = 0, kNavy = 4, kSilver = 7, kGray = 8, kYellow = 11, kAqua = 14, kWhite = 15
};

// Each pixel is sampled on a kGrid x kGrid grid; coverage is a sample count,
// so the picture depends on comparisons only and never on rounding of colours.
constexpr int kGrid = 8;
constexpr int kSamples = kGrid * kGrid;

// ------------------------------------------------------------------ geometry

// The orbit: centre, semi-axes and eccentricity 0.75 (b = a * sqrt(1 - e^2)).
constexpr double kCx = 16.0, kCy = 16.5;  // vertices and foci on pixel centres
constexpr double kA = 13.5;
constexpr double kEcc = 0.75;
const double kB = kA * std::sqrt(1.0 - kEcc * kEcc);
constexpr double kFocusDx = kA * kEcc;
// The body at the point of eccentric anomaly t with cos t = -7/25, sin t = 24/25:
// high on the orbit, so the lines to the foci make a clear triangle.
const double kBodyX = kCx - kA * 0.28;
const double kBodyY = kCy - kB * 0.96;

enum class Shape { kTile, kDisc, kOrbit, kSegment };

struct Layer {
  Shape shape;
  double x0, y0, x1, y1;  // centre, or end points
  double size;            // radius, or half the stroke width, in the 256-colour image
  uint32_t rgb;           // colour in the 256-colour image
  double size16;          // radius or half width in the 16-colour image
  uint8_t index16;        // colour in the 16-colour image
};

double Square(double v) { return v * v; }

bool InsideTile(double x, double y) {
  // A square of the full icon size with corners rounded to radius 4.
  const double r = 4.0;
  const double qx = std::max(std::max(r - x, x - (kIconSize - r)), 0.0);
  const double qy = std::max(std::max(r - y, y - (kIconSize - r)), 0.0);
  return Square(qx) + Square(qy) <= r * r;
}

bool InsideOrbitStroke(double x, double y, double halfWidth) {
  // Distance to the ellipse, to first order: |f| / |grad f| for
  // f = (dx/a)^2 + (dy/b)^2 - 1.
  const double dx = x - kCx, dy = y - kCy;
  const double f = Square(dx / kA) + Square(dy / kB) - 1.0;
  const double gx = 2.0 * dx / (kA * kA), gy = 2.0 * dy / (kB * kB);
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
    case Shape::kTile: return InsideTile(x, y);
    case Shape::kDisc: return Square(x - l.x0) + Square(y - l.y0) <= Square(size);
    case Shape::kOrbit: return InsideOrbitStroke(x, y, size);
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

// The centre of the pixel that holds v: hard-edged discs drawn round a pixel
// centre come out round instead of lopsided.
double PixelCentre(double v) { return std::floor(v) + 0.5; }

// Back to front. The tile comes first: it decides which pixels are opaque.
// With `hinted`, the foci and the body sit on pixel centres (for hard edges).
std::vector<Layer> Scene(bool hinted) {
  double sunX = kCx + kFocusDx, emptyX = kCx - kFocusDx, focusY = kCy;
  double bodyX = kBodyX, bodyY = kBodyY;
  if (hinted) {
    sunX = PixelCentre(sunX);
    emptyX = PixelCentre(emptyX);
    focusY = PixelCentre(focusY);
    bodyX = PixelCentre(bodyX);
    bodyY = PixelCentre(bodyY);
  }
  return {
      {Shape::kTile, 0, 0, 0, 0, 0, 0x0E1A3C, 0, kBlack},
      // The major axis, through both foci.
      {Shape::kSegment, kCx - kA, focusY, kCx + kA, focusY, 0.5, 0x2A3E72, 0.5, kNavy},
      // The focal distances from the body: their sum is the same all round.
      {Shape::kSegment, bodyX, bodyY, sunX, focusY, 0.45, 0xC09040, 0.5, kGray},
      {Shape::kSegment, bodyX, bodyY, emptyX, focusY, 0.45, 0x7090D8, 0.5, kGray},
      // The orbit.
      {Shape::kOrbit, 0, 0, 0, 0, 0.68, 0xF2F7FF, 0.55, kWhite},
      // The empty focus, the attracting centre at the other focus, and the body.
      {Shape::kDisc, emptyX, focusY, 0, 0, 1.5, 0xB8D0FF, 1.5, kSilver},
      {Shape::kDisc, sunX, focusY, 0, 0, 3.2, 0xFFC43D, 3.2, kYellow},
      {Shape::kDisc, bodyX, bodyY, 0, 0, 2.3, 0x5CE0FF, 2.3, kAqua},
  };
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
  const std::vector<Layer> scene = Scene(true);
  for (int py = 0; py < kIconSize; ++py) {
    for (int px = 0; px < kIconSize; ++px) {
      const size_t at = static_cast<size_t>(py * kIconSize + px);
      if (Coverage(scene[0], 0, px, py) < kSamples / 2) continue;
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
  const std::vector<Layer> scene = Scene(false);
  std::vector<uint32_t> rgb(kIconSize * kIconSize, 0);
  for (int py = 0; py < kIconSize; ++py) {
    for (int px = 0; px < kIconSize; ++px) {
      const size_t at = static_cast<size_t>(py * kIconSize + px);
      // The tile's edge is the mask's edge and cannot be blended with a
      // background we do not know; everything inside it is smoothed.
      if (Coverage(scene[0], 0, px, py) < kSamples / 2) continue;
      image.transparent[at] = 0;
      uint32_t colour = scene[0].rgb;
      for (size_t i = 1; i < scene.size(); ++i) {
        colour = Blend(colour, scene[i].rgb, Coverage(scene[i], scene[i].size, px, py));
      }
      rgb[at] = colour;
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

}  // namespace icon
