#include "resources/icon/icon_scene.h"

#include <algorithm>
#include <cmath>

namespace icon {
namespace {

// The colours of the 16-colour image, from the standard palette.
enum Standard16 : uint8_t {
  kBlack = 0, kNavy = 4, kSilver = 7, kGray = 8, kYellow = 11, kAqua = 14, kWhite = 15
};

// The design, in pixels of the 32-pixel image. The orbit: centre, major
// semi-axis and eccentricity 0.75 (the minor semi-axis is a * sqrt(1 - e^2));
// its vertices and foci fall on pixel centres.
constexpr double kCx = 16.0, kCy = 16.5;
constexpr double kA = 13.5;
constexpr double kEcc = 0.75;
constexpr double kTileRadius = 4.0;
// The body at the point of eccentric anomaly t with cos t = -7/25, sin t = 24/25:
// high on the orbit, so the lines to the foci make a clear triangle.
constexpr double kBodyCos = 0.28, kBodySin = 0.96;

// Below these a hinted shape would be a faint smear rather than a line or a dot.
constexpr double kMinHintedHalfWidth = 0.5;
constexpr double kMinHintedRadius = 1.0;

// The centre of the pixel that holds v: hard-edged discs drawn round a pixel
// centre come out round instead of lopsided.
double PixelCentre(double v) { return std::floor(v) + 0.5; }

}  // namespace

std::vector<Layer> IconScene(int side, bool hinted) {
  const double scale = side / static_cast<double>(kIconSize);
  double cx = kCx * scale, cy = kCy * scale, a = kA * scale;
  if (hinted) {
    // A whole centre column and a half-integer semi-axis put both ends of the
    // major axis on pixel centres.
    cx = std::round(cx);
    cy = PixelCentre(cy);
    a = std::floor(a) + 0.5;
  }
  const double b = a * std::sqrt(1.0 - kEcc * kEcc);
  double sunX = cx + a * kEcc, emptyX = cx - a * kEcc;
  double bodyX = cx - a * kBodyCos, bodyY = cy - b * kBodySin;
  if (hinted) {
    sunX = PixelCentre(sunX);
    emptyX = PixelCentre(emptyX);
    bodyX = PixelCentre(bodyX);
    bodyY = PixelCentre(bodyY);
  }
  // Stroke half widths and radii of the smooth pictures, scaled.
  auto stroke = [&](double halfWidth) {
    return hinted ? std::max(halfWidth * scale, kMinHintedHalfWidth) : halfWidth * scale;
  };
  auto radius = [&](double r) { return hinted ? std::max(r * scale, kMinHintedRadius) : r * scale; };
  const double s = side;
  return {
      {Shape::kTile, 0, 0, s, s, kTileRadius * scale, 0x0E1A3C, 0, kBlack},
      // The major axis, through both foci.
      {Shape::kSegment, cx - a, cy, cx + a, cy, stroke(0.5), 0x2A3E72, 0.5, kNavy},
      // The focal distances from the body: their sum is the same all round.
      {Shape::kSegment, bodyX, bodyY, sunX, cy, stroke(0.45), 0xC09040, 0.5, kGray},
      {Shape::kSegment, bodyX, bodyY, emptyX, cy, stroke(0.45), 0x7090D8, 0.5, kGray},
      // The orbit.
      {Shape::kOrbit, cx, cy, a, b, stroke(0.68), 0xF2F7FF, 0.55, kWhite},
      // The empty focus, the attracting centre at the other focus, and the body.
      {Shape::kDisc, emptyX, cy, 0, 0, radius(1.5), 0xB8D0FF, 1.5, kSilver},
      {Shape::kDisc, sunX, cy, 0, 0, radius(3.2), 0xFFC43D, 3.2, kYellow},
      {Shape::kDisc, bodyX, bodyY, 0, 0, radius(2.3), 0x5CE0FF, 2.3, kAqua},
  };
}

}  // namespace icon
