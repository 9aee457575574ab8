// What a palette (8-bit) screen shows for an RGBA picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace layer {

// The 8-bit 3-3-2 code (red in bits 0-2, green 3-5, blue 6-7) that the RGBA
// 3-3-2 pixel format stores for a colour: each channel scaled to its bit
// count and rounded to the nearest level.
BYTE PixelValue332(uint8_t r, uint8_t g, uint8_t b);

// The 20 static colours of the default palette of an 8-bit screen.
extern const PALETTEENTRY kDefaultPaletteColours[20];

// Presents `pixelCount` RGBA pixels (4 bytes each) on an 8-bit screen, writing
// 3 bytes RGB per pixel to rgbOut: each pixel becomes its 3-3-2 code, shown
// through the realised palette (entry = code) when there is one (realised not
// null and code < realisedCount), else as the colour of the default palette
// nearest to the colour that code stands for.
void PresentOnPaletteScreen(const uint8_t* rgba, size_t pixelCount, const PALETTEENTRY* realised,
                            int realisedCount, uint8_t* rgbOut);

}  // namespace layer
