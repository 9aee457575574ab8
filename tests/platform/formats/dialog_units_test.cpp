#include "platform/formats/dialog_units.h"

#include <gtest/gtest.h>

#include <climits>

namespace layer {
namespace {

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {10, 9, 4, 23},    // 22.5
      {-10, 9, 4, -23},  // -22.5
      {10, -9, 4, -23},
      {-10, -9, -4, -23},
      {6, 17, 8, 13},    // 12.75
      {75, 17, 8, 159},  // 159.375
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {11, 96, 72, 15},  // 14.67: the em height of 11 points at 96 dpi
      {5, 3, -2, -8},    // -7.5
      {0, 5, 7, 0},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the intermediate product needs 64 bits
      {INT_MAX, 2, 1, -1},                   // overflow
      {INT_MIN, 1, -1, -1},                  // overflow
      {3, 4, 0, -1},                         // division by zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDivRound(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(DialogUnits, FontHeightFollowsThePointSizeAt96Dpi) {
  EXPECT_EQ(DialogFontPixelHeight(11), 15);
  EXPECT_EQ(DialogFontPixelHeight(8), 11);
  EXPECT_EQ(DialogFontPixelHeight(9), 12);
  EXPECT_EQ(DialogFontPixelHeight(12), 16);
  EXPECT_EQ(DialogFontPixelHeight(0), 11);  // no size: the default 8 points
}

TEST(DialogUnits, BaseUnitsOfArial) {
  // Arial 11 pt at 96 dpi: 15 pixels per em; the 52 letters measure 454
  // pixels, so x = (454 / 26 + 1) / 2 = 9; tmHeight = 14 + 3 = 17.
  DialogBaseUnits arial11 = DialogBaseUnitsForFont("Arial", 11);
  EXPECT_EQ(arial11.x, 9);
  EXPECT_EQ(arial11.y, 17);

  // Arial 8 pt: 11 pixels per em, 334 pixels of letters, tmHeight 10 + 2.
  DialogBaseUnits arial8 = DialogBaseUnitsForFont("Arial", 8);
  EXPECT_EQ(arial8.x, 6);
  EXPECT_EQ(arial8.y, 12);

  // Base units grow with the size and never shrink.
  DialogBaseUnits previous = DialogBaseUnitsForFont("Arial", 6);
  for (int points = 7; points <= 72; ++points) {
    DialogBaseUnits next = DialogBaseUnitsForFont("Arial", points);
    EXPECT_GE(next.x, previous.x) << points;
    EXPECT_GE(next.y, previous.y) << points;
    previous = next;
  }

  // Other faces use Arial's metrics: the layout does not depend on what is installed.
  DialogBaseUnits other = DialogBaseUnitsForFont("Tahoma", 11);
  EXPECT_EQ(other.x, arial11.x);
  EXPECT_EQ(other.y, arial11.y);
}

TEST(DialogUnits, PanelControlsInPixels) {
  // Each field converts on its own, so a control's {x, y, cx, cy} converts
  // as well as a rectangle's edges.
  struct Case {
    const char* what;
    RECT dialogUnits;
    RECT pixels;
  };
  const Case cases[] = {
      {"REDRAW x, y, cx, cy", {10, 24, 116, 16}, {23, 51, 261, 34}},
      {"PAUSA - REST", {10, 6, 115, 16}, {23, 13, 259, 34}},
      {"icon", {117, 75, 20, 20}, {263, 159, 45, 43}},
      {"credit line", {1, 72, 112, 22}, {2, 153, 252, 47}},
      {"legend", {1, 46, 136, 21}, {2, 98, 306, 45}},
      {"panel size", {0, 0, 140, 97}, {0, 0, 315, 206}},
      {"REDRAW as edges", {10, 24, 126, 40}, {23, 51, 284, 85}},
      {"negative", {-10, -6, -1, -3}, {-23, -13, -2, -6}},
  };
  const DialogBaseUnits base = DialogBaseUnitsForFont("Arial", 11);
  for (const Case& c : cases) {
    RECT r = DialogRectToPixels(c.dialogUnits, base);
    EXPECT_EQ(r.left, c.pixels.left) << c.what;
    EXPECT_EQ(r.top, c.pixels.top) << c.what;
    EXPECT_EQ(r.right, c.pixels.right) << c.what;
    EXPECT_EQ(r.bottom, c.pixels.bottom) << c.what;
  }
}

}  // namespace
}  // namespace layer
