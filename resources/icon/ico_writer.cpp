#include "resources/icon/ico_writer.h"

#include <cstddef>

namespace icon {
namespace {

void PutWord(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value & 0xff));
  out->push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

void PutDword(std::vector<uint8_t>* out, uint32_t value) {
  PutWord(out, value & 0xffff);
  PutWord(out, value >> 16);
}

// Bytes per row of a bitmap, padded to a whole DWORD.
uint32_t RowBytes(int width, int bitsPerPixel) {
  return static_cast<uint32_t>(((width * bitsPerPixel + 31) / 32) * 4);
}

std::vector<uint8_t> EncodeDib(const IndexedImage& image) {
  const uint32_t xorRow = RowBytes(image.width, image.bitsPerPixel);
  const uint32_t andRow = RowBytes(image.width, 1);
  const uint32_t h = static_cast<uint32_t>(image.height);
  std::vector<uint8_t> dib;
  // BITMAPINFOHEADER: the height counts the XOR bitmap and the AND mask.
  PutDword(&dib, 40);
  PutDword(&dib, static_cast<uint32_t>(image.width));
  PutDword(&dib, 2 * h);
  PutWord(&dib, 1);  // planes
  PutWord(&dib, static_cast<uint32_t>(image.bitsPerPixel));
  PutDword(&dib, 0);  // BI_RGB
  PutDword(&dib, (xorRow + andRow) * h);
  PutDword(&dib, 0);  // pixels per metre, x and y
  PutDword(&dib, 0);
  PutDword(&dib, 0);  // colours used: all of them
  PutDword(&dib, 0);  // colours important: all
  for (uint32_t rgb : image.palette) {  // RGBQUAD: blue, green, red, 0
    dib.push_back(static_cast<uint8_t>(rgb & 0xff));
    dib.push_back(static_cast<uint8_t>((rgb >> 8) & 0xff));
    dib.push_back(static_cast<uint8_t>((rgb >> 16) & 0xff));
    dib.push_back(0);
  }
  const int perByte = 8 / image.bitsPerPixel;
  for (int y = image.height - 1; y >= 0; --y) {  // bottom-up
    std::vector<uint8_t> row(xorRow, 0);
    for (int x = 0; x < image.width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
      const uint8_t index = image.transparent[at] ? 0 : image.pixels[at];
      const int shift = 8 - image.bitsPerPixel * (x % perByte + 1);
      row[static_cast<size_t>(x / perByte)] |= static_cast<uint8_t>(index << shift);
    }
    dib.insert(dib.end(), row.begin(), row.end());
  }
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(andRow, 0);
    for (int x = 0; x < image.width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
      if (image.transparent[at]) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    dib.insert(dib.end(), row.begin(), row.end());
  }
  return dib;
}

}  // namespace

std::vector<uint8_t> WriteIcoFile(const std::vector<IndexedImage>& images) {
  std::vector<std::vector<uint8_t>> dibs;
  for (const IndexedImage& image : images) dibs.push_back(EncodeDib(image));

  std::vector<uint8_t> file;
  PutWord(&file, 0);  // reserved
  PutWord(&file, 1);  // type: icon
  PutWord(&file, static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const IndexedImage& image = images[i];
    // Sizes of 256 are stored as 0, and so is a colour count of 256 or more.
    file.push_back(static_cast<uint8_t>(image.width & 0xff));
    file.push_back(static_cast<uint8_t>(image.height & 0xff));
    file.push_back(static_cast<uint8_t>(image.bitsPerPixel < 8 ? 1 << image.bitsPerPixel : 0));
    file.push_back(0);  // reserved
    PutWord(&file, 1);  // planes
    PutWord(&file, static_cast<uint32_t>(image.bitsPerPixel));
    PutDword(&file, static_cast<uint32_t>(dibs[i].size()));
    PutDword(&file, offset);
    offset += static_cast<uint32_t>(dibs[i].size());
  }
  for (const std::vector<uint8_t>& dib : dibs) file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

}  // namespace icon
