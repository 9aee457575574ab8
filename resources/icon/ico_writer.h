// Writing .ico files from palette images with an AND mask.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

// A palette image as an icon stores it: every pixel an index into `palette`,
// and a mask bit per pixel that makes it transparent (the AND mask).
struct IndexedImage {
  int width = 0, height = 0;
  int bitsPerPixel = 0;            // 1, 4 or 8
  std::vector<uint32_t> palette;   // 0xRRGGBB, exactly 1 << bitsPerPixel entries
  std::vector<uint8_t> pixels;     // top row first, one index per pixel
  std::vector<uint8_t> transparent;  // top row first, 1 = screen shows through
};

// The .ico file holding `images` in the given order: ICONDIR, one
// ICONDIRENTRY per image, then each image as a DIB (BITMAPINFOHEADER with
// twice the height, colour table, bottom-up XOR bitmap, 1-bpp AND mask, rows
// padded to 4 bytes). Transparent pixels have index 0 in the XOR bitmap, which
// must be black, so that screen AND 1 XOR 0 leaves the screen as it was.
std::vector<uint8_t> WriteIcoFile(const std::vector<IndexedImage>& images);

}  // namespace icon
