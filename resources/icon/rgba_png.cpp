#include "resources/icon/rgba_png.h"

#include <png.h>

#include <cstring>

namespace icon {

bool WriteRgbaPng(const std::string& path, const RgbaImage& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) == 0) {
    *error = "cannot write " + path + ": " + png.message;
    return false;
  }
  return true;
}

}  // namespace icon
