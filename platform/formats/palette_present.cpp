#include "platform/formats/palette_present.h"

namespace layer {

// The default palette of a palette screen: the 20 colours the system keeps
// static, 10 at each end of the hardware palette.
const PALETTEENTRY kDefaultPaletteColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

namespace {

// A channel value 0-255 to the nearest of the levels 0..maxLevel, as GL
// converts a colour to a fixed-point framebuffer channel.
unsigned Quantise(unsigned value, unsigned maxLevel) { return (value * maxLevel + 127) / 255; }

// The colour a channel level stands for, spread evenly over 0-255 with
// truncation (levels 0, 36, 72, 109, ... for three bits).
unsigned Expand(unsigned level, unsigned maxLevel) { return level * 255 / maxLevel; }

// The default palette's colour nearest (squared RGB distance, first on ties).
const PALETTEENTRY& NearestDefault(unsigned r, unsigned g, unsigned b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 20; ++i) {
    const PALETTEENTRY& e = kDefaultPaletteColours[i];
    long dr = static_cast<long>(e.peRed) - r, dg = static_cast<long>(e.peGreen) - g,
         db = static_cast<long>(e.peBlue) - b;
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return kDefaultPaletteColours[best];
}

}  // namespace

BYTE PixelValue332(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<BYTE>(Quantise(r, 7) | (Quantise(g, 7) << 3) | (Quantise(b, 3) << 6));
}

void PresentOnPaletteScreen(const uint8_t* rgba, size_t pixelCount, const PALETTEENTRY* realised, int realisedCount,
                            uint8_t* rgbOut) {
  if (!rgba || !rgbOut) return;
  // Without a palette each of the 256 codes maps to one default colour:
  // work the table out once.
  PALETTEENTRY shown[256];
  for (unsigned code = 0; code < 256; ++code) {
    if (realised && static_cast<int>(code) < realisedCount) {
      shown[code] = realised[code];
    } else {
      shown[code] = NearestDefault(Expand(code & 7, 7), Expand((code >> 3) & 7, 7), Expand(code >> 6, 3));
    }
  }
  for (size_t i = 0; i < pixelCount; ++i) {
    const uint8_t* px = rgba + i * 4;
    const PALETTEENTRY& colour = shown[PixelValue332(px[0], px[1], px[2])];
    rgbOut[i * 3] = colour.peRed;
    rgbOut[i * 3 + 1] = colour.peGreen;
    rgbOut[i * 3 + 2] = colour.peBlue;
  }
}

}  // namespace layer
