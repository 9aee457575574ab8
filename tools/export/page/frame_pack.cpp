/*
 * Packs RGB frames into the two-section stream described in frame_pack.h, recording each frame
 * only as the runs that changed from the frame before, and reads such a stream back.
 * FramePacker::Add compares each frame with a copy of the previous one, appending varint run
 * positions to one buffer and left-difference pixel bytes to another. Finish puts the positions
 * length in front and compresses both sections with zlib. UnpackFrames inflates the stream, splits
 * the sections at that length, and replays each frame's runs onto one canvas kept across frames.
 * Every run is checked against the frame size and against the values that remain.
 */
#include "tools/export/page/frame_pack.h"

#include <zlib.h>

#include <cstring>

#include "tools/export/animation/frame_diff.h"

namespace page {

namespace {

constexpr int kBytesPerPixel = 3;
constexpr size_t kSectionLengthBytes = 4;

// Seven bits go in each byte, low bits first, and the top bit is set while more bytes follow. For
// example, 300 is 0b100101100: its low seven bits 0x2C become 0xAC with the top bit set, and 300
// >> 7 = 2 then stands alone.
void PutVarint(std::vector<uint8_t>& out, uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

bool GetVarint(const uint8_t*& at, const uint8_t* end, uint32_t* value) {
  uint32_t result = 0;
  // At most five bytes are read (shifts 0 to 28), enough for 32 bits. Bits of the fifth byte
  // beyond 32 are dropped. A sixth continuation byte, or reaching `end` first, fails.
  for (int shift = 0; shift < 35; shift += 7) {
    if (at == end) return false;
    const uint8_t byte = *at++;
    result |= static_cast<uint32_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) {
      *value = result;
      return true;
    }
  }
  return false;
}

bool Inflate(const std::vector<uint8_t>& compressed, std::vector<uint8_t>* out, std::string* error) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    *error = "cannot start decompression";
    return false;
  }
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  uint8_t chunk[1 << 16];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out->insert(out->end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    // A cut-short stream gives Z_BUF_ERROR once its input is used up. Any status other than Z_OK
    // ends the loop, and only Z_STREAM_END counts as success below.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    *error = "the packed frames are not a complete zlib stream";
    return false;
  }
  return true;
}

}  // namespace

FramePacker::FramePacker(int width, int height)
    : width_(width), height_(height),
      previous_(static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel, 0) {}

void FramePacker::Add(const uint8_t* rgb) {
  const animation::FrameChange change = animation::DiffFrames(previous_.data(), rgb, width_, height_, kBytesPerPixel);
  PutVarint(positions_, static_cast<uint32_t>(change.runs.size()));
  uint32_t end = 0;
  const uint8_t* value = change.values.data();
  for (const animation::FrameChange::Run& run : change.runs) {
    // Each gap counts from the end of the run before it. For example, runs at pixels 2..3 and
    // 10..12 are stored as (2, 1) and (6, 2).
    PutVarint(positions_, run.start - end);
    PutVarint(positions_, run.length - 1);
    end = run.start + run.length;
    // The first pixel as it is, the rest as differences from their left neighbour.
    for (int c = 0; c < kBytesPerPixel; ++c) values_.push_back(value[c]);
    // Bytes after a run's first pixel hold differences (mod 256) from the same channel one pixel
    // to the left. A channel reading 200 then 210 is stored as 200 then 10.
    for (size_t k = kBytesPerPixel; k < run.length * kBytesPerPixel; ++k) {
      values_.push_back(static_cast<uint8_t>(value[k] - value[k - kBytesPerPixel]));
    }
    value += run.length * kBytesPerPixel;
  }
  // This frame becomes the reference for the next call, so `rgb` must hold width * height * 3
  // bytes.
  std::memcpy(previous_.data(), rgb, previous_.size());
  ++count_;
}

bool FramePacker::Finish(std::vector<uint8_t>* out, std::string* error) const {
  std::vector<uint8_t> raw;
  raw.reserve(kSectionLengthBytes + positions_.size() + values_.size());
  const uint32_t length = static_cast<uint32_t>(positions_.size());
  // The positions length goes first, four bytes with the low byte first, so a reader can find
  // where the values section begins.
  for (size_t k = 0; k < kSectionLengthBytes; ++k) raw.push_back(static_cast<uint8_t>(length >> (8 * k)));
  raw.insert(raw.end(), positions_.begin(), positions_.end());
  raw.insert(raw.end(), values_.begin(), values_.end());
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  out->resize(size);
  // compressBound leaves room for any input, so a failure here is reported as out of memory, and
  // `out` is emptied.
  if (compress2(out->data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    *error = "cannot compress the frames: out of memory";
    out->clear();
    return false;
  }
  out->resize(size);
  return true;
}

bool UnpackFrames(const std::vector<uint8_t>& compressed, int width, int height,
                  const std::function<void(int index, const std::vector<uint8_t>& canvas)>& onFrame,
                  std::string* error) {
  std::vector<uint8_t> raw;
  if (!Inflate(compressed, &raw, error)) return false;
  if (raw.size() < kSectionLengthBytes) {
    *error = "the packed frames have no header";
    return false;
  }
  uint32_t positionsLength = 0;
  for (size_t k = 0; k < kSectionLengthBytes; ++k) positionsLength |= static_cast<uint32_t>(raw[k]) << (8 * k);
  // The comparison is made against the bytes after the header; the size check above ensures that
  // subtraction cannot wrap.
  if (positionsLength > raw.size() - kSectionLengthBytes) {
    *error = "the positions run past the end of the packed frames";
    return false;
  }
  const uint8_t* at = raw.data() + kSectionLengthBytes;
  const uint8_t* positionsEnd = at + positionsLength;
  const uint8_t* value = positionsEnd;
  const uint8_t* valuesEnd = raw.data() + raw.size();
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  std::vector<uint8_t> canvas(pixels * kBytesPerPixel, 0);
  // The frame count is not stored. Frames are read until the positions section is used up, so an
  // empty section yields no frames.
  for (int index = 0; at < positionsEnd; ++index) {
    uint32_t runs = 0;
    if (!GetVarint(at, positionsEnd, &runs)) {
      *error = "frame " + std::to_string(index) + ": its run count is cut short";
      return false;
    }
    uint64_t end = 0;
    for (uint32_t r = 0; r < runs; ++r) {
      uint32_t gap = 0, lengthLess1 = 0;
      if (!GetVarint(at, positionsEnd, &gap) || !GetVarint(at, positionsEnd, &lengthLess1)) {
        *error = "frame " + std::to_string(index) + ": a run is cut short";
        return false;
      }
      const uint64_t start = end + gap, length = uint64_t{lengthLess1} + 1;
      end = start + length;
      const uint64_t bytes = length * kBytesPerPixel;
      // A run must end inside the frame, keep its first and last pixel on one row, and have all
      // its bytes left among the values. For example, with width 10, start 8 and length 3 end at
      // pixel 10, which lies on the next row, so the run is refused.
      if (end > pixels || (start / width) != ((end - 1) / width) ||
          static_cast<uint64_t>(valuesEnd - value) < bytes) {
        *error = "frame " + std::to_string(index) + ": a run lies outside the frame or its values";
        return false;
      }
      uint8_t* pixel = canvas.data() + start * kBytesPerPixel;
      for (uint64_t k = 0; k < bytes; ++k) {
        // Undoes the left differences. The first three bytes are taken as they are, and each later
        // byte is added to the channel already decoded one pixel to its left, wrapping at 256.
        pixel[k] = static_cast<uint8_t>(k < kBytesPerPixel ? value[k] : value[k] + pixel[k - kBytesPerPixel]);
      }
      value += bytes;
    }
    onFrame(index, canvas);
  }
  // Leftover values mean the two sections disagree, even though every run fitted.
  if (value != valuesEnd) {
    *error = "the packed frames hold values no run uses";
    return false;
  }
  return true;
}

}  // namespace page
