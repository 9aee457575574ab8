// What changes between frames: runs along rows, their rectangle, and the
// change applied giving back the later frame.
#include <gtest/gtest.h>

#include "tools/export/animation/frame_diff.h"

namespace animation {
namespace {

// Odd sizes on both axes, so a row length of 7 shows in every run start below, for example pixel
// (3, 2) at 2 * 7 + 3 = 17.
constexpr int kWidth = 7;
constexpr int kHeight = 5;

struct Pixel {
  int x, y;
};

struct DiffCase {
  const char* name;
  std::vector<Pixel> changed;
  // Runs count pixels in row-major order, not bytes.
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // start, length
  Rect rect;
};

TEST(FrameDiff, RunsRectangleAndReplay) {
  const DiffCase cases[] = {
      {"nothing", {}, {}, Rect()},
      {"one pixel", {{3, 2}}, {{17, 1}}, Rect{3, 2, 1, 1}},
      {"first and last pixel", {{0, 0}, {6, 4}}, {{0, 1}, {34, 1}}, Rect{0, 0, 7, 5}},
      // The end of one row and the start of the next are two runs.
      {"across a row end", {{5, 1}, {6, 1}, {0, 2}}, {{12, 2}, {14, 1}}, Rect{0, 1, 7, 2}},
      {"a column", {{2, 1}, {2, 2}, {2, 3}}, {{9, 1}, {16, 1}, {23, 1}}, Rect{2, 1, 1, 3}},
      {"two places", {{1, 0}, {2, 0}, {4, 3}}, {{1, 2}, {25, 1}}, Rect{1, 0, 4, 4}},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> before(kWidth * kHeight * 3);
    // Gives neighbouring pixels different bytes (i * 7, wrapping at 256), so a run cannot be
    // hidden by equal values.
    for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> after = before;
    // Flipping bit 0x40 of the green byte at (y * 7 + x) * 3 + 1 always makes a changed pixel
    // differ, while its other two bytes stay equal.
    for (const Pixel& p : c.changed) after[static_cast<size_t>((p.y * kWidth + p.x) * 3 + 1)] ^= 0x40;  // one channel

    const FrameChange change = DiffFrames(before.data(), after.data(), kWidth, kHeight, 3);
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (const FrameChange::Run& run : change.runs) runs.push_back({run.start, run.length});
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(change.Pixels(), c.changed.size());
    // Three bytes for each changed pixel: the whole pixel is stored even though only one channel
    // changed.
    EXPECT_EQ(change.values.size(), c.changed.size() * 3);

    const Rect rect = ChangedRect(change, kWidth);
    EXPECT_EQ(rect.Empty(), c.changed.empty());
    // The position of an empty rectangle is left unchecked; only its emptiness is tested.
    if (!c.changed.empty()) {
      EXPECT_EQ(rect.x, c.rect.x);
      EXPECT_EQ(rect.y, c.rect.y);
      EXPECT_EQ(rect.width, c.rect.width);
      EXPECT_EQ(rect.height, c.rect.height);
    }

    // Replaying onto a copy of the earlier frame must give back the later frame byte for byte.
    std::vector<uint8_t> replayed = before;
    ApplyChange(change, 3, replayed.data());
    EXPECT_EQ(replayed, after);
  }
}

// One byte a pixel: palette entries.
TEST(FrameDiff, SingleBytePixels) {
  std::vector<uint8_t> before(kWidth * kHeight, 9), after = before;
  // Indices 10 and 11 are (3, 1) and (4, 1), on one row, so they make a single run of two.
  after[10] = 1;
  after[11] = 2;
  const FrameChange change = DiffFrames(before.data(), after.data(), kWidth, kHeight, 1);
  ASSERT_EQ(change.runs.size(), 1u);
  EXPECT_EQ(change.runs[0].start, 10u);
  EXPECT_EQ(change.runs[0].length, 2u);
  EXPECT_EQ(change.values, (std::vector<uint8_t>{1, 2}));
  // With one byte per pixel, values holds the new palette indices themselves.
  ApplyChange(change, 1, before.data());
  EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace animation
