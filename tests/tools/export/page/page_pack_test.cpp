// The web page's building blocks: frames packed and read back exactly,
// damaged streams refused, base64 and HTML escaping.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tools/export/page/frame_pack.h"
#include "tools/export/page/page_html.h"

namespace {

constexpr int kWidth = 37, kHeight = 23;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3;

// Frames with what a playback has: a steady background, a shaded disc that
// moves, a trace that grows, and a frame identical to the one before.
std::vector<std::vector<uint8_t>> MadeUpFrames() {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> frame(kFrameBytes, 3);
  for (int f = 0; f < 8; ++f) {
    if (f != 5) {  // frame 5 repeats frame 4
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          uint8_t* p = &frame[(size_t(y) * kWidth + x) * 3];
          const int dx = x - (5 + 3 * f), dy = y - 11;
          if (dx * dx + dy * dy <= 16) {
            p[0] = static_cast<uint8_t>(200 + 5 * dx);
            p[1] = static_cast<uint8_t>(100 - 7 * dy);
            p[2] = static_cast<uint8_t>(40 + dx * dy);
          } else if (y == 20 && x <= 4 * f) {
            p[0] = 0xe6, p[1] = 0x66, p[2] = 0x66;
          } else {
            p[0] = p[1] = p[2] = 3;
          }
        }
      }
    }
    frames.push_back(frame);
  }
  // Noise across whole rows: runs that span a row end to end.
  std::mt19937 random(7);
  for (uint8_t& byte : frame) byte = static_cast<uint8_t>(random());
  frames.push_back(frame);
  return frames;
}

std::vector<uint8_t> Pack(const std::vector<std::vector<uint8_t>>& frames) {
  page::FramePacker packer(kWidth, kHeight);
  for (const auto& frame : frames) packer.Add(frame.data());
  EXPECT_EQ(packer.Count(), static_cast<int>(frames.size()));
  std::vector<uint8_t> packed;
  std::string error;
  EXPECT_TRUE(packer.Finish(&packed, &error)) << error;
  return packed;
}

TEST(FramePack, EveryFrameReadsBackExactly) {
  const auto frames = MadeUpFrames();
  std::vector<std::vector<uint8_t>> read;
  std::string error;
  ASSERT_TRUE(page::UnpackFrames(Pack(frames), kWidth, kHeight,
                                 [&](int index, const std::vector<uint8_t>& canvas) {
                                   EXPECT_EQ(index, static_cast<int>(read.size()));
                                   read.push_back(canvas);
                                 },
                                 &error))
      << error;
  ASSERT_EQ(read.size(), frames.size());
  for (size_t f = 0; f < frames.size(); ++f) EXPECT_TRUE(read[f] == frames[f]) << "frame " << f;
}

// A stream cut short, or one whose runs do not fit the frame, is refused
// with a reason, never read past its end.
TEST(FramePack, DamagedStreamsAreRefused) {
  const std::vector<uint8_t> packed = Pack(MadeUpFrames());
  std::string error;
  auto ignore = [](int, const std::vector<uint8_t>&) {};
  const std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
  EXPECT_FALSE(page::UnpackFrames(cut, kWidth, kHeight, ignore, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(page::UnpackFrames(packed, kWidth - 1, kHeight, ignore, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(page::UnpackFrames({1, 2, 3}, kWidth, kHeight, ignore, &error));
  EXPECT_FALSE(error.empty());
}

// Unchanged frames cost next to nothing: a run count of zero each.
TEST(FramePack, StillFramesAddAlmostNothing) {
  const std::vector<uint8_t> frame(kFrameBytes, 3);
  const std::vector<uint8_t> one = Pack({frame});
  const std::vector<uint8_t> many = Pack(std::vector<std::vector<uint8_t>>(200, frame));
  EXPECT_LT(many.size(), one.size() + 20);
}

TEST(PageText, Base64AsDataUrisTakeIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(page::Base64(std::vector<uint8_t>(text.begin(), text.end())), expected) << text;
  }
}

TEST(PageText, MarkupIsEscaped) {
  EXPECT_EQ(page::EscapeHtml("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
  EXPECT_EQ(page::EscapeHtml("órbita"), "órbita");
}

}  // namespace
