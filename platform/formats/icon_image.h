// Icons as the resource compiler stores them, and .ico files.
//
// RT_GROUP_ICON: GRPICONDIR (WORD reserved 0, WORD type 1, WORD count) then
//   count x GRPICONDIRENTRY (14 bytes: BYTE width, height, colorCount,
//   reserved; WORD planes, bitCount; DWORD bytesInRes; WORD id of the RT_ICON).
// RT_ICON: a DIB: BITMAPINFOHEADER (biHeight = 2 x the icon height), colour
//   table for <= 8 bpp, the XOR bitmap bottom-up with rows padded to 4 bytes,
//   then the 1-bpp AND mask (same padding).
// .ico file: ICONDIR (as GRPICONDIR) then count x ICONDIRENTRY (16 bytes, the
//   last field a DWORD file offset instead of the WORD id), then the images.
// A width or height byte of 0 means 256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace layer {

struct GroupIconEntry {
  BYTE width, height, colorCount;
  WORD planes, bitCount;
  DWORD bytesInRes;
  WORD id;
};

bool ParseGroupIcon(const uint8_t* data, size_t size, std::vector<GroupIconEntry>* out,
                    std::string* error);

// Index of the best image for an icon of `size` x `size` pixels (0 or less:
// the standard 32) on a screen of `screenBits` colour bits; -1 when there are
// no entries. The nearest size wins (exact first); among equally near sizes,
// the most colours the screen can show (bits <= screenBits), or failing that
// the fewest colours above it; then the first entry. An entry without a bit
// count is judged by its colour count (2: 1 bit, 16: 4 bits, else 8 bits).
int PickGroupIconEntry(const std::vector<GroupIconEntry>& entries, int size, int screenBits);

// Top row first, 0xAARRGGBB; transparent (0x00000000) where the AND mask is set
// for images without alpha. 32-bpp images carry their own alpha; when all of it
// is 0 the AND mask decides instead.
struct IconImage {
  int width = 0, height = 0, bitsPerPixel = 0;
  std::vector<uint32_t> argb;
};

// Decodes an RT_ICON payload (1, 4, 8, 24 or 32 bpp, BI_RGB; sides up to
// 1024). All reads are bounds-checked; malformed input (truncated, a height
// that is not doubled, other depths, compression, PNG-compressed images)
// returns false with a one-line reason in *error. A colour index past a short
// colour table shows black. A 32-bpp image may omit its AND mask.
bool DecodeIconImage(const uint8_t* data, size_t size, IconImage* out, std::string* error);

// An .ico file split the way the resource compiler splits it: the
// RT_GROUP_ICON directory (ids firstId, firstId + 1, ...) and one RT_ICON
// payload per image, in file order. Where the file's entry leaves planes or
// bit count at 0 (as many .ico writers do) they are taken from the image's
// own header. Fails on a file with no images, an image outside the file, or
// ids that would run past 65535.
bool SplitIcoFile(const uint8_t* data, size_t size, WORD firstId, std::vector<uint8_t>* groupDirectory,
                  std::vector<std::vector<uint8_t>>* images, std::string* error);

}  // namespace layer
