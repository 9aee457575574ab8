// An encoded file written to its path in one go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace animation {

// Writes `bytes` to `path`, replacing what was there. On failure returns
// false with the reason in `error` (one line, naming the file) and leaves no
// partial file behind.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace animation
