/*
 * Encodes 0xAARRGGBB pixels as an 8-bit RGBA PNG in memory with libpng's simplified API, in two
 * passes: one learns the encoded size, one encodes; a bad size or encoder failure gives an empty
 * vector.
 */
#include "tools/export/page/png_memory.h"

#include <png.h>

namespace page {

std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<uint32_t>& argb) {
  if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return {};
  std::vector<uint8_t> rgba;
  rgba.reserve(argb.size() * 4);
  // Each pixel becomes red, green, blue, then alpha from the top byte: 0x80FF2000 gives the bytes
  // FF 20 00 80.
  for (uint32_t pixel : argb) {
    rgba.push_back(static_cast<uint8_t>(pixel >> 16));
    rgba.push_back(static_cast<uint8_t>(pixel >> 8));
    rgba.push_back(static_cast<uint8_t>(pixel));
    rgba.push_back(static_cast<uint8_t>(pixel >> 24));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // A null buffer only asks for the size; the second call writes and stores the length actually
  // used, which the resize keeps.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  png.resize(size);
  return png;
}

}  // namespace page
