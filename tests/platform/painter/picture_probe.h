// Reading pictures of the layer's windows (RGB, top row first): pixels,
// lines of a frame, and the dark pixels that text leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "platform/win32.h"

namespace painter_test {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
  bool operator<(const Rgb& o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
};

inline void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// The classic colours the pictures are made of.
const Rgb kFace = {212, 208, 200};
const Rgb kWhite = {255, 255, 255};
const Rgb kGrey = {128, 128, 128};
const Rgb kBlack = {0, 0, 0};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

inline RECT Inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

inline bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Dark enough to be the ink of black text (anti-aliased edges included).
inline bool IsInk(const Rgb& c) { return c.r + c.g + c.b < 3 * 140; }

// The ink pixels within r.
inline std::set<std::pair<int, int>> InkIn(const Picture& p, const RECT& r) {
  std::set<std::pair<int, int>> ink;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (IsInk(p.At(x, y))) ink.insert({x, y});
    }
  }
  return ink;
}

// Runs of rows of r that hold ink: the lines of text, as [top, bottom).
inline std::vector<std::pair<int, int>> InkRowBands(const Picture& p, const RECT& r) {
  std::vector<std::pair<int, int>> bands;
  bool inBand = false;
  for (int y = r.top; y < r.bottom; ++y) {
    bool ink = false;
    for (int x = r.left; x < r.right && !ink; ++x) ink = IsInk(p.At(x, y));
    if (ink && !inBand) bands.push_back({y, y + 1});
    if (ink) bands.back().second = y + 1;
    inBand = ink;
  }
  return bands;
}

// The colours along a line of pixels from (x0, y0), `count` steps of (dx, dy).
inline std::set<Rgb> LineColours(const Picture& p, int x0, int y0, int dx, int dy, int count) {
  std::set<Rgb> colours;
  for (int i = 0; i < count; ++i) colours.insert(p.At(x0 + i * dx, y0 + i * dy));
  return colours;
}

// A one-pixel 3-D edge along the inside of r, as the classic look draws it:
// the top row and left column (without their last pixel) in topLeft, the
// bottom row and right column in bottomRight.
inline void ExpectEdge(const Picture& p, const RECT& r, const Rgb& topLeft, const Rgb& bottomRight) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const std::set<Rgb> lit = {topLeft}, shaded = {bottomRight};
  EXPECT_EQ(LineColours(p, r.left, r.top, 1, 0, w - 1), lit) << "top row";
  EXPECT_EQ(LineColours(p, r.left, r.top, 0, 1, h - 1), lit) << "left column";
  EXPECT_EQ(LineColours(p, r.left, r.bottom - 1, 1, 0, w), shaded) << "bottom row";
  EXPECT_EQ(LineColours(p, r.right - 1, r.top, 0, 1, h), shaded) << "right column";
}

inline void ExpectFrame(const Picture& p, const RECT& r, const Rgb& colour) { ExpectEdge(p, r, colour, colour); }

}  // namespace painter_test
