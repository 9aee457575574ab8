// What a screen of a given colour depth shows for a row of pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace layer {

// Presents `count` RGBA pixels (4 bytes each) as 3-byte RGB: unchanged on
// 24- and 32-bit screens; each channel cut to its bits and widened again on
// 16-bit (5-6-5) and 15-bit (5-5-5) screens; on 8-bit screens through the
// realised palette (null: the default palette's colours), as
// layer::PresentOnPaletteScreen shows it.
void PresentRow(const uint8_t* rgba, size_t count, int depth, const PALETTEENTRY* palette, int paletteSize,
                uint8_t* rgbOut);

}  // namespace layer
