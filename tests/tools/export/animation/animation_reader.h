// Animated GIF and WebP files read back with the libraries that play them
// (giflib; libwebp's demuxer and animation decoder): every frame as the
// viewer shows it, with its duration, and how the file stores it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReadFrame {
  std::vector<uint8_t> rgb;  // the whole canvas as shown, 8-bit RGB, top row first
  int durationMs = 0;
  // Where the file stores the frame's pixels (the whole canvas for a full frame).
  int x = 0, y = 0, width = 0, height = 0;
  int transparentIndex = -1;  // GIF: the entry that leaves a pixel as it was (-1: none)
  bool lossless = false;      // WebP: stored lossless
};

struct ReadAnimation {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  int loopCount = -1;  // 0: forever; -1: the file does not say (plays once)
  std::vector<uint32_t> palette;  // GIF: the global colour map as 0xRRGGBB
  std::vector<ReadFrame> frames;
};

ReadAnimation ReadGif(const std::vector<uint8_t>& file);
// Every pixel must be opaque, as in every frame Kelvane shows.
ReadAnimation ReadWebp(const std::vector<uint8_t>& file);
// By the file name's extension (.gif or .webp).
ReadAnimation ReadAnimationFile(const std::string& path);
