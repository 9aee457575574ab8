/*
 * Records how a frame differs from the previous one as runs of changed pixels in reading order.
 * Each run holds a start index (y*width+x) and a length, and the new bytes of all runs are
 * concatenated in the same order. DiffFrames builds this record, ApplyChange replays it onto a
 * canvas holding the previous frame, and ChangedRect bounds it. ApplyChange relies on values
 * holding exactly run.length pixels per run, in run order.
 */
#include "tools/export/animation/frame_diff.h"

#include <algorithm>
#include <cstring>

namespace animation {

size_t FrameChange::Pixels() const {
  // The sum of the run lengths is the number of changed pixels.
  size_t n = 0;
  for (const Run& run : runs) n += run.length;
  return n;
}

FrameChange DiffFrames(const uint8_t* previous, const uint8_t* next, int width, int height, int bytesPerPixel) {
  FrameChange change;
  const size_t pixelBytes = static_cast<size_t>(bytesPerPixel);
  const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
  for (int y = 0; y < height; ++y) {
    const size_t rowStart = static_cast<size_t>(y) * rowBytes;
    const uint8_t* a = previous + rowStart;
    const uint8_t* b = next + rowStart;
    // Most rows are unchanged: one comparison settles them.
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    int x = 0;
    // A run never crosses a row end, so a change wrapping from one row into the next gives two
    // runs. Example: width 4, with pixels 2 and 3 of row 1 changed, gives start 6 and length 2.
    while (x < width) {
      const size_t at = static_cast<size_t>(x) * pixelBytes;
      if (std::memcmp(a + at, b + at, pixelBytes) == 0) {
        ++x;
        continue;
      }
      const int runStart = x;
      while (x < width && std::memcmp(a + static_cast<size_t>(x) * pixelBytes, b + static_cast<size_t>(x) * pixelBytes,
                                      pixelBytes) != 0) {
        ++x;
      }
      // Indices are 32-bit, so a frame must have fewer than 2^32 pixels.
      const uint32_t start = static_cast<uint32_t>(y) * static_cast<uint32_t>(width) + static_cast<uint32_t>(runStart);
      change.runs.push_back({start, static_cast<uint32_t>(x - runStart)});
      change.values.insert(change.values.end(), b + static_cast<size_t>(runStart) * pixelBytes,
                           b + static_cast<size_t>(x) * pixelBytes);
    }
  }
  return change;
}

void ApplyChange(const FrameChange& change, int bytesPerPixel, uint8_t* canvas) {
  const size_t pixelBytes = static_cast<size_t>(bytesPerPixel);
  const uint8_t* value = change.values.data();
  for (const FrameChange::Run& run : change.runs) {
    const size_t bytes = run.length * pixelBytes;
    // The canvas must match the diffed frames in width and bytesPerPixel. Values are consumed in
    // run order.
    std::memcpy(canvas + run.start * pixelBytes, value, bytes);
    value += bytes;
  }
}

Rect ChangedRect(const FrameChange& change, int width) {
  if (change.runs.empty() || width <= 0) return Rect();
  const uint32_t w = static_cast<uint32_t>(width);
  // left starts at width and right at 0, so the first run sets both.
  uint32_t left = w, right = 0;
  for (const FrameChange::Run& run : change.runs) {
    const uint32_t x = run.start % w;
    left = std::min(left, x);
    // right is one past the last changed column. Example: width 10 with runs (12,3) and (25,2)
    // gives left 2, right 7, top 1, bottom 3, so the rect is x 2, y 1, width 5, height 2.
    right = std::max(right, x + run.length);
  }
  // Runs are in reading order: the first and the last give the rows.
  const uint32_t top = change.runs.front().start / w;
  const uint32_t bottom = change.runs.back().start / w + 1;
  Rect rect;
  rect.x = static_cast<int>(left);
  rect.y = static_cast<int>(top);
  rect.width = static_cast<int>(right - left);
  rect.height = static_cast<int>(bottom - top);
  return rect;
}

}  // namespace animation
