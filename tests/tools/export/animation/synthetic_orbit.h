// Small made-up frames that change the way Kelvane's do: a body moving round
// a centre, a growing trace, a line to the body and a changing read-out on a
// dark clear colour. Drawn flat they hold a handful of colours; with the body
// shaded, hundreds more than a GIF palette holds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synthetic {

constexpr int kWidth = 61;
constexpr int kHeight = 47;

constexpr uint8_t kClear[3] = {3, 3, 3};
constexpr uint8_t kTrace[3] = {230, 102, 102};
constexpr uint8_t kLine[3] = {76, 230, 102};
constexpr uint8_t kDigit[3] = {204, 230, 26};
constexpr uint8_t kFlatBody[3] = {51, 102, 230};

inline void Put(std::vector<uint8_t>& rgb, int x, int y, const uint8_t colour[3]) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  std::copy(colour, colour + 3, &rgb[static_cast<size_t>(y * kWidth + x) * 3]);
}

inline void BodyAt(int step, int* x, int* y) {
  const double angle = step * 0.35;
  *x = static_cast<int>(std::lround(30 + 20 * std::cos(angle)));
  *y = static_cast<int>(std::lround(23 + 15 * std::sin(angle)));
}

// Frame `step` (0, 1, ...): RGB, top row first.
inline std::vector<uint8_t> Frame(int step, bool shaded) {
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth * kHeight) * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) std::copy(kClear, kClear + 3, &rgb[i]);
  for (int k = 0; k < step; ++k) {
    int x = 0, y = 0;
    BodyAt(k, &x, &y);
    Put(rgb, x, y, kTrace);
    Put(rgb, x + 1, y, kTrace);
  }
  int bx = 0, by = 0;
  BodyAt(step, &bx, &by);
  for (int i = 0; i <= 40; ++i) {  // a line from the centre to the body
    Put(rgb, 30 + (bx - 30) * i / 40, 23 + (by - 23) * i / 40, kLine);
  }
  for (int bit = 0; bit < 8; ++bit) {  // a read-out: the step's bits
    if ((step >> bit) & 1) Put(rgb, 2 + bit, 2, kDigit);
  }
  // The body, lit from a fixed point up and to the left of the picture.
  for (int dy = -5; dy <= 5; ++dy) {
    for (int dx = -5; dx <= 5; ++dx) {
      if (dx * dx + dy * dy > 25) continue;
      if (!shaded) {
        Put(rgb, bx + dx, by + dy, kFlatBody);
        continue;
      }
      // Two lights, one moving with the body and one fixed: the shades
      // change as the body moves.
      const double near = std::max(0.0, 1.0 - std::hypot(dx + 2.0, dy + 2.0) / 8.0);
      const double far = std::max(0.0, 1.0 - std::hypot(bx + dx - 5.0, by + dy - 3.0) / 70.0);
      const uint8_t colour[3] = {static_cast<uint8_t>(30 + 150 * near + 75 * far),
                                 static_cast<uint8_t>(40 + 120 * near * near + 90 * far),
                                 static_cast<uint8_t>(90 + 100 * near + 60 * far * far)};
      Put(rgb, bx + dx, by + dy, colour);
    }
  }
  return rgb;
}

}  // namespace synthetic
