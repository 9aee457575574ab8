// Small pictures encoded as PNG in memory, for data: URIs.
#pragma once

#include <cstdint>
#include <vector>

namespace page {

// `argb` (0xAARRGGBB, top row first) as an 8-bit RGBA PNG; empty on failure.
std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<uint32_t>& argb);

}  // namespace page
