// A picture written as a PNG file with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane_export {

// Writes `rgb` (3 bytes per pixel, top row first, width x height pixels) to
// `path` as an 8-bit RGB PNG, through an OutputFile: the picture appears
// under `path` only complete, and `report` (if any) becomes the interrupt
// report as it does. On failure returns false with the reason in `error`
// (one line, naming the file) and leaves no partial file behind.
bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string* error, const std::string& report = std::string());

}  // namespace kelvane_export
