#include "platform/formats/icon_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace layer {
namespace {

void PutWord(std::vector<uint8_t>* out, unsigned v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void PutDword(std::vector<uint8_t>* out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

// Colours as the icon stores them: 0xRRGGBB, plus alpha for 32 bpp.
using ColourAt = std::function<uint32_t(int x, int y)>;  // y = 0 is the top row
using MaskAt = std::function<bool(int x, int y)>;        // true = transparent

// An RT_ICON payload written from the documented DIB layout: header with the
// doubled height, colour table, XOR rows bottom-up padded to 4 bytes, AND mask.
// For <= 8 bpp `colour` gives the palette index.
std::vector<uint8_t> MakeIconDib(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                 const ColourAt& colour, const MaskAt& mask, bool withMask = true) {
  std::vector<uint8_t> out;
  PutDword(&out, 40);
  PutDword(&out, static_cast<uint32_t>(width));
  PutDword(&out, static_cast<uint32_t>(height * 2));
  PutWord(&out, 1);
  PutWord(&out, static_cast<unsigned>(bits));
  PutDword(&out, 0);  // BI_RGB
  PutDword(&out, 0);  // image size: may be 0 for BI_RGB
  PutDword(&out, 0);
  PutDword(&out, 0);
  PutDword(&out, static_cast<uint32_t>(palette.size()));
  PutDword(&out, 0);
  for (uint32_t rgb : palette) {
    out.push_back(static_cast<uint8_t>(rgb & 0xFF));
    out.push_back(static_cast<uint8_t>((rgb >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>((rgb >> 16) & 0xFF));
    out.push_back(0);
  }
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
      uint32_t v = colour(x, y);
      if (bits <= 8) {
        size_t bit = static_cast<size_t>(x) * bits;
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
      } else {
        uint8_t* px = row.data() + static_cast<size_t>(x) * (bits / 8);
        px[0] = v & 0xFF, px[1] = (v >> 8) & 0xFF, px[2] = (v >> 16) & 0xFF;
        if (bits == 32) px[3] = (v >> 24) & 0xFF;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  if (withMask) {
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
      std::vector<uint8_t> row(maskStride, 0);
      for (int x = 0; x < width; ++x)
        if (mask(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      out.insert(out.end(), row.begin(), row.end());
    }
  }
  return out;
}

struct IcoImage {
  int width, height, colours;  // colours: 0 for 256 or more
  std::vector<uint8_t> dib;
  bool leaveBitsZero;          // as many .ico writers do
};

std::vector<uint8_t> MakeIco(const std::vector<IcoImage>& images) {
  std::vector<uint8_t> out;
  PutWord(&out, 0);
  PutWord(&out, 1);
  PutWord(&out, static_cast<unsigned>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const IcoImage& image : images) {
    out.push_back(static_cast<uint8_t>(image.width));
    out.push_back(static_cast<uint8_t>(image.height));
    out.push_back(static_cast<uint8_t>(image.colours));
    out.push_back(0);
    unsigned bits = image.dib[14] | (image.dib[15] << 8);
    PutWord(&out, image.leaveBitsZero ? 0 : 1);
    PutWord(&out, image.leaveBitsZero ? 0 : bits);
    PutDword(&out, static_cast<uint32_t>(image.dib.size()));
    PutDword(&out, offset);
    offset += static_cast<uint32_t>(image.dib.size());
  }
  for (const IcoImage& image : images) out.insert(out.end(), image.dib.begin(), image.dib.end());
  return out;
}

// A 16-colour palette and a 256-colour one whose entries are all distinct.
std::vector<uint32_t> Palette(int entries) {
  std::vector<uint32_t> palette;
  for (int i = 0; i < entries; ++i)
    palette.push_back(static_cast<uint32_t>((i * 37 % 256) << 16 | (255 - i) << 8 | (i * 11 % 256)));
  return palette;
}

// Test picture: a diagonal pattern of indices; the mask hides the left
// column and the bottom row.
uint32_t PatternIndex(int x, int y, int colours) { return static_cast<uint32_t>((x + 3 * y) % colours); }
bool PatternMask(int x, int y, int height) { return x == 0 || y == height - 1; }

uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

bool DecodeCopy(const std::vector<uint8_t>& bytes, size_t size, IconImage* out, std::string* error) {
  std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<long>(size));
  return DecodeIconImage(copy.empty() ? nullptr : copy.data(), copy.size(), out, error);
}

TEST(IconImage, SplitsAnIcoFileAndDecodesItsImages) {
  const std::vector<uint32_t> pal16 = Palette(16), pal256 = Palette(256);
  auto mask = [](int x, int y) { return PatternMask(x, y, 32); };
  std::vector<uint8_t> dib4 = MakeIconDib(
      32, 32, 4, pal16, [](int x, int y) { return PatternIndex(x, y, 16); }, mask);
  std::vector<uint8_t> dib8 = MakeIconDib(
      32, 32, 8, pal256, [](int x, int y) { return PatternIndex(x, y, 256) * 7 % 256; }, mask);
  const std::vector<uint8_t> ico = MakeIco({{32, 32, 16, dib4, false}, {32, 32, 0, dib8, true}});

  std::vector<uint8_t> group;
  std::vector<std::vector<uint8_t>> images;
  std::string error;
  ASSERT_TRUE(SplitIcoFile(ico.data(), ico.size(), 1, &group, &images, &error)) << error;
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0], dib4);
  EXPECT_EQ(images[1], dib8);
  ASSERT_EQ(group.size(), 6u + 2 * 14);

  std::vector<GroupIconEntry> entries;
  ASSERT_TRUE(ParseGroupIcon(group.data(), group.size(), &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].width, 32);
  EXPECT_EQ(entries[0].height, 32);
  EXPECT_EQ(entries[0].colorCount, 16);
  EXPECT_EQ(entries[0].planes, 1);
  EXPECT_EQ(entries[0].bitCount, 4);
  EXPECT_EQ(entries[0].bytesInRes, dib4.size());
  EXPECT_EQ(entries[0].id, 1);
  EXPECT_EQ(entries[1].colorCount, 0);
  EXPECT_EQ(entries[1].planes, 1);    // left 0 in the file: taken from the image
  EXPECT_EQ(entries[1].bitCount, 8);  // likewise
  EXPECT_EQ(entries[1].bytesInRes, dib8.size());
  EXPECT_EQ(entries[1].id, 2);

  // The screen decides which image shows.
  EXPECT_EQ(PickGroupIconEntry(entries, 32, 32), 1);
  EXPECT_EQ(PickGroupIconEntry(entries, 32, 8), 1);
  EXPECT_EQ(PickGroupIconEntry(entries, 32, 4), 0);

  struct Expect {
    const std::vector<uint8_t>* dib;
    int bits;
    std::function<uint32_t(int, int)> rgb;
  };
  const Expect expects[] = {
      {&dib4, 4, [&](int x, int y) { return pal16[PatternIndex(x, y, 16)]; }},
      {&dib8, 8, [&](int x, int y) { return pal256[PatternIndex(x, y, 256) * 7 % 256]; }},
  };
  for (const Expect& e : expects) {
    IconImage image;
    ASSERT_TRUE(DecodeCopy(*e.dib, e.dib->size(), &image, &error)) << error;
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.bitsPerPixel, e.bits);
    ASSERT_EQ(image.argb.size(), 32u * 32u);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        uint32_t expected = PatternMask(x, y, 32) ? 0u : Opaque(e.rgb(x, y));
        ASSERT_EQ(image.argb[static_cast<size_t>(y) * 32 + x], expected) << e.bits << " bpp at " << x << "," << y;
      }
  }
}

TEST(IconImage, DecodesEveryDepthTopRowFirst) {
  // A 5 x 3 picture (odd width: every depth pads its rows) with distinct rows,
  // so a decoder that reads rows top-down or ignores padding fails.
  const int w = 5, h = 3;
  const uint32_t rowColours[h] = {0xFF0000, 0x00FF00, 0x0000FF};
  auto colourOf = [&](int x, int y) { return x == 2 ? 0xFFFFFFu : rowColours[y]; };
  auto mask = [](int x, int y) { return x == 4 && y == 0; };
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  auto indexOf = [&](int x, int y) {
    uint32_t c = colourOf(x, y);
    for (uint32_t i = 0; i < palette.size(); ++i)
      if (palette[i] == c) return i;
    return 0u;
  };
  for (int bits : {4, 8, 24}) {
    std::vector<uint8_t> dib = bits <= 8 ? MakeIconDib(w, h, bits, palette, indexOf, mask)
                                         : MakeIconDib(w, h, bits, {}, colourOf, mask);
    IconImage image;
    std::string error;
    ASSERT_TRUE(DecodeCopy(dib, dib.size(), &image, &error)) << bits << ": " << error;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(image.argb[static_cast<size_t>(y) * w + x], mask(x, y) ? 0u : Opaque(colourOf(x, y)))
            << bits << " bpp at " << x << "," << y;
  }

  // 1 bpp: a two-colour palette.
  std::vector<uint8_t> mono = MakeIconDib(
      w, h, 1, {0x000000, 0xFFFFFF}, [](int x, int y) { return static_cast<uint32_t>((x + y) % 2); }, mask);
  IconImage image;
  std::string error;
  ASSERT_TRUE(DecodeCopy(mono, mono.size(), &image, &error)) << error;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(image.argb[static_cast<size_t>(y) * w + x],
                mask(x, y) ? 0u : ((x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u))
          << x << "," << y;

  // 32 bpp with alpha: the alpha channel decides, not the mask.
  auto withAlpha = [&](int x, int y) { return (static_cast<uint32_t>(x * 60) << 24) | colourOf(x, y); };
  std::vector<uint8_t> alpha = MakeIconDib(w, h, 32, {}, withAlpha, mask);
  ASSERT_TRUE(DecodeCopy(alpha, alpha.size(), &image, &error)) << error;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(image.argb[static_cast<size_t>(y) * w + x], withAlpha(x, y));

  // 32 bpp whose alpha is all zero: the mask decides; without a mask it is opaque.
  std::vector<uint8_t> noAlpha = MakeIconDib(w, h, 32, {}, colourOf, mask);
  ASSERT_TRUE(DecodeCopy(noAlpha, noAlpha.size(), &image, &error)) << error;
  EXPECT_EQ(image.argb[4], 0u);
  EXPECT_EQ(image.argb[3], Opaque(rowColours[0]));
  std::vector<uint8_t> noMask = MakeIconDib(w, h, 32, {}, colourOf, mask, false);
  ASSERT_TRUE(DecodeCopy(noMask, noMask.size(), &image, &error)) << error;
  EXPECT_EQ(image.argb[4], Opaque(rowColours[0]));
}

TEST(IconImage, RejectsTruncatedAndMalformedInput) {
  const std::vector<uint32_t> pal16 = Palette(16);
  auto mask = [](int x, int y) { return PatternMask(x, y, 7); };
  std::vector<uint8_t> dib = MakeIconDib(
      7, 7, 4, pal16, [](int x, int y) { return PatternIndex(x, y, 16); }, mask);
  const std::vector<uint8_t> ico = MakeIco({{7, 7, 16, dib, false}, {7, 7, 16, dib, false}});

  for (size_t size = 0; size < dib.size(); ++size) {
    IconImage image;
    std::string error;
    EXPECT_FALSE(DecodeCopy(dib, size, &image, &error)) << size;
    EXPECT_FALSE(error.empty());
  }
  for (size_t size = 0; size < ico.size(); ++size) {
    std::vector<uint8_t> copy(ico.begin(), ico.begin() + static_cast<long>(size));
    std::vector<uint8_t> group;
    std::vector<std::vector<uint8_t>> images;
    std::string error;
    EXPECT_FALSE(SplitIcoFile(copy.data(), copy.size(), 1, &group, &images, &error)) << size;
  }
  std::vector<uint8_t> group;
  std::vector<std::vector<uint8_t>> images;
  std::string error;
  ASSERT_TRUE(SplitIcoFile(ico.data(), ico.size(), 1, &group, &images, &error)) << error;
  for (size_t size = 0; size < group.size(); ++size) {
    std::vector<uint8_t> copy(group.begin(), group.begin() + static_cast<long>(size));
    std::vector<GroupIconEntry> entries;
    EXPECT_FALSE(ParseGroupIcon(copy.data(), copy.size(), &entries, &error)) << size;
  }
  // Ids would run past 65535.
  EXPECT_FALSE(SplitIcoFile(ico.data(), ico.size(), 0xFFFF, &group, &images, &error));

  struct Patch {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  const Patch patches[] = {
      {"height not doubled", 8, {7, 0, 0, 0}},
      {"negative width", 4, {0xF9, 0xFF, 0xFF, 0xFF}},
      {"16 bits per pixel", 14, {16, 0}},
      {"two planes", 12, {2, 0}},
      {"run-length compressed", 16, {2, 0, 0, 0}},
      {"colour table larger than the depth", 32, {17, 0, 0, 0}},
      {"header size past the end", 0, {0xFF, 0xFF, 0, 0}},
      {"PNG image", 0, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
  };
  for (const Patch& p : patches) {
    std::vector<uint8_t> bad = dib;
    std::copy(p.bytes.begin(), p.bytes.end(), bad.begin() + static_cast<long>(p.offset));
    IconImage image;
    EXPECT_FALSE(DecodeCopy(bad, bad.size(), &image, &error)) << p.what;
  }

  // Indices past a short colour table show black rather than reading beyond it.
  std::vector<uint8_t> shortTable = MakeIconDib(
      2, 1, 4, {0x123456, 0xABCDEF}, [](int x, int) { return x == 0 ? 1u : 9u; }, [](int, int) { return false; });
  IconImage image;
  ASSERT_TRUE(DecodeCopy(shortTable, shortTable.size(), &image, &error)) << error;
  EXPECT_EQ(image.argb[0], Opaque(0xABCDEF));
  EXPECT_EQ(image.argb[1], Opaque(0x000000));
}

TEST(IconImage, PicksTheNearestSizeThenTheBestColours) {
  auto entry = [](BYTE side, WORD bits, WORD id) { return GroupIconEntry{side, side, 0, 1, bits, 100, id}; };
  const std::vector<GroupIconEntry> entries = {
      entry(32, 4, 10), entry(32, 8, 11), entry(16, 8, 12), entry(48, 32, 13), entry(0, 32, 14),  // 0 = 256
  };
  struct Case {
    int size, screenBits, expected;
  };
  const Case cases[] = {
      {32, 32, 1},   // the most colours at the exact size
      {32, 8, 1},    // 256 colours fit an 8-bit screen
      {32, 4, 0},    // a 16-colour screen gets the 16-colour image
      {32, 1, 0},    // nothing fits: the fewest colours above the screen's
      {16, 24, 2},
      {20, 24, 2},   // nearest size
      {48, 8, 3},    // size first, even when its colours are too many
      {40, 32, 3},   // equally near 32 and 48: the most colours
      {256, 32, 4},
      {0, 32, 1},    // no size: the standard 32
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickGroupIconEntry(entries, c.size, c.screenBits), c.expected) << c.size << " px, " << c.screenBits;
  EXPECT_EQ(PickGroupIconEntry({}, 32, 32), -1);

  // A missing bit count is worked out from the colour count.
  const std::vector<GroupIconEntry> old = {{32, 32, 16, 0, 0, 100, 1}, {32, 32, 0, 0, 0, 100, 2}};
  EXPECT_EQ(PickGroupIconEntry(old, 32, 8), 1);
  EXPECT_EQ(PickGroupIconEntry(old, 32, 4), 0);
}

// A crafted .ico whose directory claims 65535 planes of 65535 bits: the
// depth (about 2^32 bits) is judged as the huge number it is, never wrapped
// into a small or negative one that would pass for a depth the screen shows.
TEST(IconImage, AbsurdDepthsInTheDirectoryAreJudgedWhole) {
  auto mask = [](int x, int y) { return PatternMask(x, y, 16); };
  const std::vector<uint8_t> dib4 =
      MakeIconDib(16, 16, 4, Palette(16), [](int x, int y) { return PatternIndex(x, y, 16); }, mask);
  const std::vector<uint8_t> dib32 = MakeIconDib(16, 16, 32, {}, [](int x, int) { return 0xFF000000u | x; }, mask);
  std::vector<uint8_t> ico = MakeIco({{16, 16, 16, dib4, false}, {16, 16, 0, dib32, false}, {16, 16, 16, dib4, false}});
  // Entry k's planes and bit count sit at 6 + 16 k + 4 and + 6.
  auto setDepth = [&ico](size_t k, unsigned planes, unsigned bits) {
    const size_t at = 6 + 16 * k + 4;
    ico[at] = planes & 0xFF, ico[at + 1] = planes >> 8;
    ico[at + 2] = bits & 0xFF, ico[at + 3] = bits >> 8;
  };
  setDepth(0, 0xFFFF, 0xFFFF);
  setDepth(2, 0xFFFF, 0xFFFE);

  std::vector<uint8_t> group;
  std::vector<std::vector<uint8_t>> images;
  std::vector<GroupIconEntry> entries;
  std::string error;
  ASSERT_TRUE(SplitIcoFile(ico.data(), ico.size(), 1, &group, &images, &error)) << error;
  ASSERT_TRUE(ParseGroupIcon(group.data(), group.size(), &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_EQ(entries[0].planes, 0xFFFF);
  ASSERT_EQ(entries[0].bitCount, 0xFFFF);

  // Every screen shows the honest 32-bit image, or has it as the fewest
  // colours above its own.
  for (int screenBits : {1, 8, 24, 32}) EXPECT_EQ(PickGroupIconEntry(entries, 16, screenBits), 1) << screenBits;
  // Between the two absurd entries alone, the fewer bits win (both are above any screen).
  const std::vector<GroupIconEntry> absurd = {entries[0], entries[2]};
  EXPECT_EQ(PickGroupIconEntry(absurd, 16, 32), 1);
}

}  // namespace
}  // namespace layer

namespace layer {
namespace {

// Seeded random corruption of a valid icon file and its images: nothing may
// read past its input (the sanitizer build checks that), and an accepted
// image has exactly width x height pixels.
TEST(IconImage, SurvivesCorruptedInput) {
  auto mask = [](int x, int y) { return PatternMask(x, y, 9); };
  const std::vector<uint8_t> dib4 =
      MakeIconDib(9, 9, 4, Palette(16), [](int x, int y) { return PatternIndex(x, y, 16); }, mask);
  const std::vector<uint8_t> dib32 =
      MakeIconDib(9, 9, 32, {}, [](int x, int y) { return static_cast<uint32_t>(x * 0x10203 + y); }, mask);
  const std::vector<uint8_t> ico = MakeIco({{9, 9, 16, dib4, false}, {9, 9, 0, dib32, false}});
  uint32_t state = 777;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = ico;
    for (int flips = 1 + next() % 4; flips > 0; --flips) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
    bytes.resize(bytes.size() - next() % 8);
    std::vector<uint8_t> group;
    std::vector<std::vector<uint8_t>> images;
    std::string error;
    if (!SplitIcoFile(bytes.data(), bytes.size(), 1, &group, &images, &error)) continue;
    std::vector<GroupIconEntry> entries;
    ASSERT_TRUE(ParseGroupIcon(group.data(), group.size(), &entries, &error)) << error;
    ASSERT_EQ(entries.size(), images.size());
    for (const std::vector<uint8_t>& payload : images) {
      IconImage image;
      if (DecodeCopy(payload, payload.size(), &image, &error)) {
        EXPECT_EQ(image.argb.size(), static_cast<size_t>(image.width) * image.height);
      }
    }
  }
}

}  // namespace
}  // namespace layer
