#include "platform/formats/palette_present.h"

#include <gtest/gtest.h>

#include <vector>

namespace layer {
namespace {

// The palette the program builds for the 3-3-2 format: entry i is the colour
// that pixel value i stands for, each channel spread over 0-255.
std::vector<PALETTEENTRY> ProgramPalette() {
  std::vector<PALETTEENTRY> palette(256);
  for (int i = 0; i < 256; ++i) {
    palette[i].peRed = static_cast<BYTE>(((i >> 0) & 7) * 255 / 7);
    palette[i].peGreen = static_cast<BYTE>(((i >> 3) & 7) * 255 / 7);
    palette[i].peBlue = static_cast<BYTE>(((i >> 6) & 3) * 255 / 3);
    palette[i].peFlags = 0;
  }
  return palette;
}

std::vector<uint8_t> Present(const std::vector<uint8_t>& rgba, const PALETTEENTRY* realised, int count) {
  std::vector<uint8_t> rgb(rgba.size() / 4 * 3, 0x5A);
  PresentOnPaletteScreen(rgba.data(), rgba.size() / 4, realised, count, rgb.data());
  return rgb;
}

TEST(PalettePresent, CodesFollowTheThreeThreeTwoLayout) {
  struct Case {
    uint8_t r, g, b;
    BYTE code;
  };
  const Case cases[] = {
      {0, 0, 0, 0},       {255, 255, 255, 255}, {36, 0, 0, 1},    {0, 0, 85, 64},  {72, 109, 85, 90},
      {255, 0, 0, 7},     {0, 255, 0, 56},      {0, 0, 255, 192}, {18, 0, 0, 0},   {19, 0, 0, 1},  // rounding to the nearest level
      {0, 0, 42, 0},      {0, 0, 43, 64},       {0, 18, 0, 0},    {0, 19, 0, 8},   {128, 128, 128, 164},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PixelValue332(c.r, c.g, c.b), c.code) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(PalettePresent, ThroughTheProgramsPaletteEveryLevelShowsExactly) {
  const std::vector<PALETTEENTRY> palette = ProgramPalette();
  // The levels the program's palette holds (0, 36, 72, 109, ... and 0, 85, 170, 255).
  EXPECT_EQ(palette[90].peRed, 72);
  EXPECT_EQ(palette[90].peGreen, 109);
  EXPECT_EQ(palette[90].peBlue, 85);

  // Each palette colour drawn comes back as itself: code = entry.
  std::vector<uint8_t> rgba;
  for (const PALETTEENTRY& e : palette) rgba.insert(rgba.end(), {e.peRed, e.peGreen, e.peBlue, 255});
  std::vector<uint8_t> rgb = Present(rgba, palette.data(), 256);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(rgb[i * 3], palette[i].peRed) << i;
    EXPECT_EQ(rgb[i * 3 + 1], palette[i].peGreen) << i;
    EXPECT_EQ(rgb[i * 3 + 2], palette[i].peBlue) << i;
  }

  // Other colours show as their nearest level; alpha plays no part.
  std::vector<uint8_t> grey = Present({100, 100, 100, 0, 250, 5, 130, 255}, palette.data(), 256);
  EXPECT_EQ(grey, (std::vector<uint8_t>{109, 109, 85, 255, 0, 170}));

  // A palette shorter than the code shows the default colours instead.
  std::vector<uint8_t> shortPalette = Present({255, 255, 255, 255, 36, 0, 0, 255}, palette.data(), 2);
  EXPECT_EQ(shortPalette, (std::vector<uint8_t>{255, 255, 255, 36, 0, 0}));
}

TEST(PalettePresent, WithoutAPaletteOnlyTheStaticColoursShow) {
  struct Case {
    uint8_t r, g, b;
    uint8_t shown[3];
  };
  const Case cases[] = {
      {0, 0, 0, {0, 0, 0}},
      {255, 255, 255, {255, 255, 255}},
      {255, 0, 0, {255, 0, 0}},
      {0, 0, 255, {0, 0, 255}},
      {255, 255, 0, {255, 255, 0}},
      {128, 128, 128, {160, 160, 164}},  // code 164 stands for (145, 145, 170)
      {130, 0, 0, {128, 0, 0}},          // code 4 stands for (145, 0, 0)
      {36, 0, 0, {0, 0, 0}},             // code 1 stands for (36, 0, 0): black is nearest
      {192, 192, 192, {192, 192, 192}},  // code 157 stands for (182, 182, 170)
  };
  std::vector<uint8_t> rgba;
  for (const Case& c : cases) rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
  std::vector<uint8_t> rgb = Present(rgba, nullptr, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rgb[i * 3], cases[i].shown[0]) << i;
    EXPECT_EQ(rgb[i * 3 + 1], cases[i].shown[1]) << i;
    EXPECT_EQ(rgb[i * 3 + 2], cases[i].shown[2]) << i;
  }

  // Whatever is drawn, only the 20 static colours reach the screen.
  std::vector<uint8_t> all;
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) all.insert(all.end(), {uint8_t(r), uint8_t(g), uint8_t(b), 255});
  std::vector<uint8_t> shown = Present(all, nullptr, 0);
  for (size_t i = 0; i < shown.size(); i += 3) {
    bool isStatic = false;
    for (const PALETTEENTRY& e : kDefaultPaletteColours)
      isStatic = isStatic || (e.peRed == shown[i] && e.peGreen == shown[i + 1] && e.peBlue == shown[i + 2]);
    ASSERT_TRUE(isStatic) << "pixel " << i / 3;
  }
}

}  // namespace
}  // namespace layer
