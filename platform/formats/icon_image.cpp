#include "platform/formats/icon_image.h"

#include <limits>

namespace layer {

namespace {

constexpr size_t kDirHeaderBytes = 6;      // reserved, type, count
constexpr size_t kGroupEntryBytes = 14;    // GRPICONDIRENTRY
constexpr size_t kFileEntryBytes = 16;     // ICONDIRENTRY
constexpr size_t kInfoHeaderBytes = 40;    // BITMAPINFOHEADER
constexpr WORD kIconType = 1;
constexpr DWORD kCompressionRgb = 0;
constexpr int kMaxIconSide = 1024;         // far above any real icon; bounds the work

WORD Word(const uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Dword(const uint8_t* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
int32_t Long(const uint8_t* p) { return static_cast<int32_t>(Dword(p)); }
void PutWord(std::vector<uint8_t>* out, WORD v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void PutDword(std::vector<uint8_t>* out, DWORD v) {
  PutWord(out, static_cast<WORD>(v & 0xFFFF));
  PutWord(out, static_cast<WORD>(v >> 16));
}

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Checks the 6-byte directory header shared by .ico files and RT_GROUP_ICON.
bool ReadDirHeader(const uint8_t* data, size_t size, size_t entryBytes, const char* what, WORD* count,
                   std::string* error) {
  if (!data || size < kDirHeaderBytes) return Fail(error, std::string(what) + " truncated in its header");
  if (Word(data) != 0 || Word(data + 2) != kIconType) return Fail(error, std::string(what) + " is not an icon directory");
  *count = Word(data + 4);
  if (size - kDirHeaderBytes < *count * entryBytes)
    return Fail(error, std::string(what) + " truncated: " + std::to_string(*count) + " entries do not fit");
  return true;
}

// Bytes per row of a bottom-up DIB: padded to a multiple of four.
size_t RowStride(int width, int bitsPerPixel) {
  return ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

// Pixel value of column x in a row of `bits`-per-pixel packed data, most
// significant bits first.
unsigned PackedValue(const uint8_t* row, int x, int bits) {
  size_t bit = static_cast<size_t>(x) * bits;
  unsigned byte = row[bit / 8];
  unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  return (byte >> shift) & ((1u << bits) - 1);
}

// Entry width and height: a stored 0 means 256.
int EntrySide(BYTE stored) { return stored == 0 ? 256 : stored; }

// The colour depth of an entry: its bit count, or from its colour count when
// the bit count is missing (0 colours stands for 256 or more). A crafted
// directory can claim 65535 planes of 65535 bits: the product is formed in 64
// bits, where it fits, so an absurd depth stays the huge number it is.
int64_t EntryBits(const GroupIconEntry& e) {
  if (e.bitCount != 0) return int64_t{e.bitCount} * (e.planes ? e.planes : 1);
  switch (e.colorCount) {
    case 2: return 1;
    case 16: return 4;
    default: return 8;
  }
}

}  // namespace

bool ParseGroupIcon(const uint8_t* data, size_t size, std::vector<GroupIconEntry>* out, std::string* error) {
  if (!out) return Fail(error, "group icon: no output");
  out->clear();
  WORD count = 0;
  if (!ReadDirHeader(data, size, kGroupEntryBytes, "group icon", &count, error)) return false;
  for (WORD i = 0; i < count; ++i) {
    const uint8_t* p = data + kDirHeaderBytes + i * kGroupEntryBytes;
    GroupIconEntry e;
    e.width = p[0];
    e.height = p[1];
    e.colorCount = p[2];
    e.planes = Word(p + 4);
    e.bitCount = Word(p + 6);
    e.bytesInRes = Dword(p + 8);
    e.id = Word(p + 12);
    out->push_back(e);
  }
  return true;
}

int PickGroupIconEntry(const std::vector<GroupIconEntry>& entries, int size, int screenBits) {
  constexpr int kStandardIconSide = 32;
  if (size <= 0) size = kStandardIconSide;
  int best = -1;
  int64_t bestKey[3] = {0, 0, 0};
  for (size_t i = 0; i < entries.size(); ++i) {
    const GroupIconEntry& e = entries[i];
    const int64_t side = (EntrySide(e.width) + EntrySide(e.height)) / 2;
    const int64_t bits = EntryBits(e);
    // Smaller keys win, compared in order: distance from the wanted size;
    // whether the screen can show the colours; then the most colours it can
    // show, or the fewest of those it cannot.
    const int64_t key[3] = {side > size ? side - size : size - side, bits <= screenBits ? 0 : 1,
                            bits <= screenBits ? -bits : bits};
    bool better = best < 0;
    for (int k = 0; !better && k < 3; ++k) {
      if (key[k] != bestKey[k]) {
        better = key[k] < bestKey[k];
        break;
      }
    }
    if (better) {
      best = static_cast<int>(i);
      for (int k = 0; k < 3; ++k) bestKey[k] = key[k];
    }
  }
  return best;
}

bool DecodeIconImage(const uint8_t* data, size_t size, IconImage* out, std::string* error) {
  if (!out) return Fail(error, "icon image: no output");
  *out = IconImage();
  if (!data || size < kInfoHeaderBytes) return Fail(error, "icon image truncated in its header");
  if (size >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    return Fail(error, "icon image: PNG-compressed images are not supported");
  const DWORD headerSize = Dword(data);
  const int32_t width = Long(data + 4);
  const int32_t doubledHeight = Long(data + 8);
  const WORD planes = Word(data + 12);
  const WORD bits = Word(data + 14);
  const DWORD compression = Dword(data + 16);
  const DWORD coloursUsed = Dword(data + 32);
  if (headerSize < kInfoHeaderBytes || headerSize > size) return Fail(error, "icon image: bad header size");
  if (width <= 0 || width > kMaxIconSide) return Fail(error, "icon image: bad width " + std::to_string(width));
  if (doubledHeight <= 0 || doubledHeight % 2 != 0 || doubledHeight / 2 > kMaxIconSide)
    return Fail(error, "icon image: bad height " + std::to_string(doubledHeight) + " (must be twice the icon's)");
  if (planes != 1) return Fail(error, "icon image: " + std::to_string(planes) + " planes");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return Fail(error, "icon image: unsupported " + std::to_string(bits) + " bits per pixel");
  if (compression != kCompressionRgb) return Fail(error, "icon image: compressed bitmaps are not supported");
  const int height = doubledHeight / 2;

  // Colour table: the used colours, at most the full table of the depth.
  size_t tableEntries = 0;
  if (bits <= 8) {
    tableEntries = coloursUsed != 0 ? coloursUsed : (1u << bits);
    if (tableEntries > (1u << bits)) return Fail(error, "icon image: colour table larger than the depth allows");
  }
  size_t offset = headerSize;
  if ((size - offset) / 4 < tableEntries) return Fail(error, "icon image truncated in its colour table");
  const uint8_t* table = data + offset;
  offset += tableEntries * 4;

  const size_t xorStride = RowStride(width, bits);
  const size_t andStride = RowStride(width, 1);
  const size_t xorBytes = xorStride * height;
  const size_t andBytes = andStride * height;
  if (size - offset < xorBytes) return Fail(error, "icon image truncated in its colour bits");
  const uint8_t* xorBits = data + offset;
  offset += xorBytes;
  // A 32-bpp image may carry its transparency in alpha alone; every other
  // depth needs the mask.
  const bool hasMask = size - offset >= andBytes;
  if (!hasMask && bits != 32) return Fail(error, "icon image truncated in its mask");
  const uint8_t* andBits = hasMask ? data + offset : nullptr;

  out->width = width;
  out->height = height;
  out->bitsPerPixel = bits;
  out->argb.assign(static_cast<size_t>(width) * height, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = xorBits + xorStride * (height - 1 - y);  // bottom-up
    for (int x = 0; x < width; ++x) {
      uint32_t b = 0, g = 0, r = 0, a = 0xFF;
      if (bits <= 8) {
        unsigned index = PackedValue(row, x, bits);
        if (index < tableEntries) {  // an index past the table shows black
          b = table[index * 4];
          g = table[index * 4 + 1];
          r = table[index * 4 + 2];
        }
      } else {
        const uint8_t* px = row + static_cast<size_t>(x) * (bits / 8);
        b = px[0], g = px[1], r = px[2];
        if (bits == 32) {
          a = px[3];
          if (a != 0) anyAlpha = true;
        }
      }
      out->argb[static_cast<size_t>(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // The mask decides unless the image has an alpha channel of its own.
  const bool useMask = bits != 32 || !anyAlpha;
  for (int y = 0; y < height; ++y) {
    const uint8_t* maskRow = andBits ? andBits + andStride * (height - 1 - y) : nullptr;
    for (int x = 0; x < width; ++x) {
      uint32_t& px = out->argb[static_cast<size_t>(y) * width + x];
      if (!useMask) continue;
      if (maskRow && PackedValue(maskRow, x, 1)) px = 0;
      else px |= 0xFF000000u;
    }
  }
  return true;
}

bool SplitIcoFile(const uint8_t* data, size_t size, WORD firstId, std::vector<uint8_t>* groupDirectory,
                  std::vector<std::vector<uint8_t>>* images, std::string* error) {
  if (!groupDirectory || !images) return Fail(error, "icon file: no output");
  groupDirectory->clear();
  images->clear();
  WORD count = 0;
  if (!ReadDirHeader(data, size, kFileEntryBytes, "icon file", &count, error)) return false;
  if (count == 0) return Fail(error, "icon file holds no images");
  if (static_cast<DWORD>(firstId) + count - 1 > std::numeric_limits<WORD>::max())
    return Fail(error, "icon file: image ids past 65535");

  PutWord(groupDirectory, 0);
  PutWord(groupDirectory, kIconType);
  PutWord(groupDirectory, count);
  for (WORD i = 0; i < count; ++i) {
    const uint8_t* p = data + kDirHeaderBytes + i * kFileEntryBytes;
    const DWORD bytes = Dword(p + 8);
    const DWORD offset = Dword(p + 12);
    if (offset > size || bytes > size - offset || bytes == 0)
      return Fail(error, "icon file: image " + std::to_string(i) + " lies outside the file");
    const uint8_t* image = data + offset;
    WORD planes = Word(p + 4);
    WORD bitCount = Word(p + 6);
    // Many .ico writers leave planes and bit count at 0; the image's own
    // header has them.
    if ((planes == 0 || bitCount == 0) && bytes >= kInfoHeaderBytes && Dword(image) >= kInfoHeaderBytes) {
      if (planes == 0) planes = Word(image + 12);
      if (bitCount == 0) bitCount = Word(image + 14);
    }
    groupDirectory->insert(groupDirectory->end(), p, p + 4);  // width, height, colours, reserved
    PutWord(groupDirectory, planes);
    PutWord(groupDirectory, bitCount);
    PutDword(groupDirectory, bytes);
    PutWord(groupDirectory, static_cast<WORD>(firstId + i));
    images->emplace_back(image, image + bytes);
  }
  return true;
}

}  // namespace layer
