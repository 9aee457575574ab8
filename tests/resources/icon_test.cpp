// The icon: the committed .ico is what the artwork program draws, it has the
// two 32 x 32 images of 16 and 256 colours with an AND mask, and the linked
// RT_GROUP_ICON / RT_ICON resources show the same pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/formats/icon_image.h"
#include "resources/icon/icon_art.h"
#include "tests/resources/resources_test_support.h"

namespace {

using resources_test::FindResource;
using resources_test::kSpanishModern;

uint32_t Word(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t Dword(const std::vector<uint8_t>& b, size_t at) { return Word(b, at) | (Word(b, at + 2) << 16); }

std::vector<uint8_t> CommittedIco() {
  std::vector<uint8_t> ico;
  EXPECT_TRUE(resources_test::ReadFile(resources_test::SourcePath("resources/kelvane.ico"), &ico));
  return ico;
}

// Image `index` of an .ico file, as its directory locates it.
std::vector<uint8_t> IcoImage(const std::vector<uint8_t>& ico, size_t index) {
  const size_t entry = 6 + 16 * index;
  const size_t size = Dword(ico, entry + 8), offset = Dword(ico, entry + 12);
  return std::vector<uint8_t>(ico.begin() + static_cast<long>(offset), ico.begin() + static_cast<long>(offset + size));
}

layer::IconImage Decode(const std::vector<uint8_t>& dib) {
  layer::IconImage image;
  std::string error;
  EXPECT_TRUE(layer::DecodeIconImage(dib.data(), dib.size(), &image, &error)) << error;
  return image;
}

// What a palette image with an AND mask looks like, as decoded pixels.
std::vector<uint32_t> ExpectedArgb(const icon::IndexedImage& image) {
  std::vector<uint32_t> argb;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    argb.push_back(image.transparent[i] ? 0u : 0xFF000000u | image.palette[image.pixels[i]]);
  }
  return argb;
}

TEST(Icon, CommittedFileIsWhatTheArtworkDraws) {
  const std::vector<uint8_t> drawn = icon::DrawKelvaneIco();
  ASSERT_FALSE(drawn.empty()) << "the 256-colour image needs more than 256 colours";
  EXPECT_TRUE(CommittedIco() == drawn)
      << "resources/kelvane.ico differs from the artwork: rebuild it with the kelvane_redraw_icon target";
}

TEST(Icon, FileHoldsTwo32x32ImagesOf16And256Colours) {
  const std::vector<uint8_t> ico = CommittedIco();
  ASSERT_GE(ico.size(), 38u);
  EXPECT_EQ(Word(ico, 0), 0u);  // reserved
  EXPECT_EQ(Word(ico, 2), 1u);  // an icon
  ASSERT_EQ(Word(ico, 4), 2u);  // two images
  const struct {
    uint8_t colours;
    uint32_t bits, bytes, offset;
  } expected[] = {
      // header 40 + palette 16 x 4 + 4-bpp pixels 32 x 16 + mask 32 x 4
      {16, 4, 744, 38},
      // header 40 + palette 256 x 4 + 8-bpp pixels 32 x 32 + mask 32 x 4
      {0, 8, 2216, 38 + 744},
  };
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry + 0], 32);  // width
    EXPECT_EQ(ico[entry + 1], 32);  // height
    EXPECT_EQ(ico[entry + 2], expected[i].colours);
    EXPECT_EQ(Word(ico, entry + 4), 1u);  // planes
    EXPECT_EQ(Word(ico, entry + 6), expected[i].bits);
    EXPECT_EQ(Dword(ico, entry + 8), expected[i].bytes);
    EXPECT_EQ(Dword(ico, entry + 12), expected[i].offset);
    const size_t dib = expected[i].offset;
    EXPECT_EQ(Dword(ico, dib + 0), 40u);   // BITMAPINFOHEADER
    EXPECT_EQ(Dword(ico, dib + 4), 32u);   // width
    EXPECT_EQ(Dword(ico, dib + 8), 64u);   // XOR bitmap and AND mask
    EXPECT_EQ(Word(ico, dib + 12), 1u);    // planes
    EXPECT_EQ(Word(ico, dib + 14), expected[i].bits);
    EXPECT_EQ(Dword(ico, dib + 16), 0u);   // uncompressed
  }
  EXPECT_EQ(ico.size(), 38u + 744u + 2216u);
}

TEST(Icon, ImagesDecodeToTheArtwork) {
  // The file as the artwork program writes it, read by the layer's decoder,
  // shows exactly the drawn pixels: rows, nibble order, palette and mask all
  // land where they belong.
  const std::vector<uint8_t> ico = icon::DrawKelvaneIco();
  const icon::IndexedImage drawn[] = {icon::DrawIcon16Colours(), icon::DrawIcon256Colours()};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const layer::IconImage image = Decode(IcoImage(ico, i));
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.bitsPerPixel, i == 0 ? 4 : 8);
    EXPECT_TRUE(image.argb == ExpectedArgb(drawn[i]));
  }
}

TEST(Icon, ArtworkUsesTheStandardPaletteAndAShapedMask) {
  const icon::IndexedImage c16 = icon::DrawIcon16Colours();
  const icon::IndexedImage c256 = icon::DrawIcon256Colours();
  const std::vector<uint32_t> standard = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  EXPECT_EQ(c16.palette, standard);
  ASSERT_EQ(c256.palette.size(), 256u);
  EXPECT_EQ(c256.palette[0], 0x000000u);  // under the transparent pixels
  // Both images share one outline: rounded corners see through, the body does not.
  EXPECT_EQ(c16.transparent, c256.transparent);
  for (int at : {0, 31, 31 * 32, 32 * 32 - 1}) EXPECT_EQ(c16.transparent[static_cast<size_t>(at)], 1) << at;
  for (int at : {16 * 32 + 16, 4 * 32 + 4, 0 * 32 + 16, 16 * 32 + 0}) {
    EXPECT_EQ(c16.transparent[static_cast<size_t>(at)], 0) << at;
  }
  // The 256-colour image really is smoothed: far more colours than 16.
  std::set<uint8_t> used16, used256;
  for (size_t i = 0; i < c16.pixels.size(); ++i) {
    if (!c16.transparent[i]) used16.insert(c16.pixels[i]);
    if (!c256.transparent[i]) used256.insert(c256.pixels[i]);
  }
  EXPECT_GE(used16.size(), 5u);
  EXPECT_GT(used256.size(), 32u);
}

TEST(Icon, LinkedGroupIconShowsTheFilesImages) {
  const ModuleResource* group = FindResource(RT_GROUP_ICON, MAKEINTRESOURCEA(32512), kSpanishModern);
  ASSERT_NE(group, nullptr) << "no RT_GROUP_ICON 32512 in language 3082";
  std::vector<layer::GroupIconEntry> entries;
  std::string error;
  ASSERT_TRUE(layer::ParseGroupIcon(group->data, group->size, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  const std::vector<uint8_t> ico = CommittedIco();
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const layer::GroupIconEntry& e = entries[i];
    EXPECT_EQ(e.width, 32);
    EXPECT_EQ(e.height, 32);
    EXPECT_EQ(e.colorCount, i == 0 ? 16 : 0);
    EXPECT_EQ(e.planes, 1);
    EXPECT_EQ(e.bitCount, i == 0 ? 4 : 8);
    EXPECT_EQ(e.id, i + 1);
    const ModuleResource* image = FindResource(RT_ICON, MAKEINTRESOURCEA(e.id), kSpanishModern);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size, e.bytesInRes);
    const layer::IconImage linked = Decode(std::vector<uint8_t>(image->data, image->data + image->size));
    const layer::IconImage file = Decode(IcoImage(ico, i));
    EXPECT_EQ(linked.width, file.width);
    EXPECT_EQ(linked.height, file.height);
    EXPECT_EQ(linked.bitsPerPixel, file.bitsPerPixel);
    EXPECT_TRUE(linked.argb == file.argb);
  }
}

}  // namespace
