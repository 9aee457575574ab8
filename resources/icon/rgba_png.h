// Writing an RGBA picture as a PNG file.
#pragma once

#include <string>

#include "resources/icon/icon_art.h"

namespace icon {

// Writes `image` to `path` as an 8-bit RGBA PNG. On failure returns false with
// the reason in `error`.
bool WriteRgbaPng(const std::string& path, const RgbaImage& image, std::string* error);

}  // namespace icon
