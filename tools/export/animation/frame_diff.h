// What changes from one frame of an animation to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace animation {

// A rectangle of pixels; empty when width or height is 0.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The pixels that differ between two frames of the same size, as runs along
// rows in reading order, with the later frame's values. A played-back orbit
// changes a few thousand pixels a frame, so this is far smaller than a frame.
struct FrameChange {
  struct Run {
    uint32_t start;   // pixel offset y * width + x
    uint32_t length;  // pixels, all in the same row
  };
  std::vector<Run> runs;
  std::vector<uint8_t> values;  // bytesPerPixel bytes for each pixel of the runs, in order

  bool Empty() const { return runs.empty(); }
  size_t Pixels() const;
};

// The pixels of `next` that differ from `previous`; both hold width x height
// pixels of bytesPerPixel bytes, top row first.
FrameChange DiffFrames(const uint8_t* previous, const uint8_t* next, int width, int height, int bytesPerPixel);

// Writes the change's values into `canvas` (a frame of the same size and pixel size).
void ApplyChange(const FrameChange& change, int bytesPerPixel, uint8_t* canvas);

// The smallest rectangle that holds every pixel of the change (width of the
// frame given); empty for no change.
Rect ChangedRect(const FrameChange& change, int width);

}  // namespace animation
