#include "platform/formats/screen_present.h"

#include "platform/formats/palette_present.h"

namespace layer {

namespace {

// What a screen of `bits` bits a channel shows for an 8-bit value: the top
// bits, widened again by repeating them (8 bits: the value itself).
uint8_t Quantise(uint8_t value, int bits) {
  const int kept = value >> (8 - bits);
  return static_cast<uint8_t>((kept << (8 - bits)) | (kept >> (2 * bits - 8)));
}

}  // namespace

void PresentRow(const uint8_t* rgba, size_t count, int depth, const PALETTEENTRY* palette, int paletteSize,
                uint8_t* rgbOut) {
  if (depth <= 8) {
    PresentOnPaletteScreen(rgba, count, palette, paletteSize, rgbOut);
    return;
  }
  const int redBlueBits = depth == 15 || depth == 16 ? 5 : 8;
  const int greenBits = depth == 16 ? 6 : redBlueBits;
  for (size_t x = 0; x < count; ++x) {
    const uint8_t* p = rgba + x * 4;
    uint8_t* q = rgbOut + x * 3;
    q[0] = Quantise(p[0], redBlueBits);
    q[1] = Quantise(p[1], greenBits);
    q[2] = Quantise(p[2], redBlueBits);
  }
}

}  // namespace layer
