// An animated picture built frame by frame: what the GIF and the WebP
// encoders have in common.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace animation {

// A frame: 8-bit RGB, 3 bytes a pixel, top row first, rows without padding.
struct RgbFrame {
  const uint8_t* rgb = nullptr;
  int width = 0;
  int height = 0;
};

// Frames go in one by one with how long each is shown; Finish gives the
// whole file, an animation that loops forever.
class Encoder {
 public:
  virtual ~Encoder() = default;

  // Adds the next frame, shown for durationMs (1 or more). Every frame has
  // the size of the first. On failure returns false with the reason in
  // `error`; the encoder takes nothing more then.
  virtual bool AddFrame(const RgbFrame& frame, int durationMs, std::string* error) = 0;

  // Encodes what was added (at least one frame) and hands over the file's
  // bytes; called once, at the end. On failure returns false with the
  // reason in `error`.
  virtual bool Finish(std::vector<uint8_t>* file, std::string* error) = 0;
};

enum class Format { kGif, kWebp };

// The format a file name's extension asks for: ".gif" or ".webp", in any
// case. False for any other name.
bool FormatForPath(const std::string& path, Format* format);

}  // namespace animation
