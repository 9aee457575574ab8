// The frames of a playback packed for the web page: each frame as the pixels
// that changed from the one before, losslessly, in one zlib stream that a
// browser inflates with its own DecompressionStream.
//
// The stream, before compression, has two sections:
//   positions: for each frame, a varint count of runs, then for each run a
//     varint gap (pixels from the end of the run before it in the same frame,
//     or from pixel 0) and a varint length - 1. A run lies within one row.
//   values: for each frame in turn, the RGB bytes of its runs' pixels in
//     order, each byte after a run's first pixel stored as the difference
//     (mod 256) from the same channel of the pixel to its left: the shading
//     of the spheres then packs into few distinct bytes.
// A varint is 7 bits a byte, least significant first, the top bit set on
// every byte but the last. The first frame is its change from an all-zero
// (black) frame. Before the sections: the positions section's length as four
// bytes, least significant first.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace page {

class FramePacker {
 public:
  FramePacker(int width, int height);

  // Adds the next frame (width x height RGB pixels, top row first).
  void Add(const uint8_t* rgb);
  int Count() const { return count_; }

  // The packed frames, zlib-compressed. False with a one-line reason when
  // compression fails (out of memory).
  bool Finish(std::vector<uint8_t>* out, std::string* error) const;

 private:
  int width_, height_;
  int count_ = 0;
  std::vector<uint8_t> previous_;
  std::vector<uint8_t> positions_;
  std::vector<uint8_t> values_;
};

// Reads a packed stream back, frame by frame, into `canvas` (width x height
// RGB, all zero to start): `onFrame(index)` sees the canvas after each frame.
// False with a reason for a stream that does not fit the frame size.
bool UnpackFrames(const std::vector<uint8_t>& compressed, int width, int height,
                  const std::function<void(int index, const std::vector<uint8_t>& canvas)>& onFrame,
                  std::string* error);

}  // namespace page
