// Both encoders, fed made-up frames and read back with giflib and libwebp's
// demuxer and decoder: what a viewer shows is what went in.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/tools/export/animation/animation_reader.h"
#include "tests/tools/export/animation/synthetic_orbit.h"
#include "tools/export/animation/gif_encoder.h"
#include "tools/export/animation/webp_encoder.h"

namespace animation {
namespace {

using synthetic::kHeight;
using synthetic::kWidth;

const std::vector<Colour> kFlat = {PackColour(3, 3, 3), PackColour(230, 102, 102), PackColour(76, 230, 102),
                                   PackColour(204, 230, 26)};

std::unique_ptr<Encoder> MakeEncoder(Format format) {
  if (format == Format::kWebp) return std::make_unique<WebpEncoder>();
  GifOptions options;
  options.flatColours = kFlat;
  return std::make_unique<GifEncoder>(options);
}

ReadAnimation Read(Format format, const std::vector<uint8_t>& file) {
  return format == Format::kGif ? ReadGif(file) : ReadWebp(file);
}

const char* Name(Format format) { return format == Format::kGif ? "GIF" : "WebP"; }

RgbFrame View(const std::vector<uint8_t>& rgb, int width = kWidth, int height = kHeight) {
  RgbFrame frame;
  frame.rgb = rgb.data();
  frame.width = width;
  frame.height = height;
  return frame;
}

struct Encoded {
  std::vector<uint8_t> file;
  ReadAnimation read;
};

Encoded Encode(Encoder& encoder, Format format, const std::vector<std::vector<uint8_t>>& frames,
               const std::vector<int>& durations) {
  Encoded result;
  std::string error;
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(encoder.AddFrame(View(frames[i]), durations[i], &error)) << error;
  }
  EXPECT_TRUE(encoder.Finish(&result.file, &error)) << error;
  result.read = Read(format, result.file);
  return result;
}

std::vector<std::vector<uint8_t>> Scene(int count, bool shaded) {
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < count; ++i) frames.push_back(synthetic::Frame(i, shaded));
  return frames;
}

// The count, the size, the durations and the loop of what was read back.
void ExpectTiming(const ReadAnimation& read, const std::vector<int>& durations) {
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.width, kWidth);
  EXPECT_EQ(read.height, kHeight);
  EXPECT_EQ(read.loopCount, 0) << "loops forever";
  ASSERT_EQ(read.frames.size(), durations.size());
  for (size_t i = 0; i < durations.size(); ++i) EXPECT_EQ(read.frames[i].durationMs, durations[i]) << "frame " << i;
}

// A few colours: both formats give back every frame exactly.
TEST(AnimationEncoder, FlatFramesComeBackExactly) {
  const auto frames = Scene(12, false);
  std::vector<int> durations(frames.size(), 100);
  durations[3] = 300;
  durations.back() = 2000;
  for (Format format : {Format::kGif, Format::kWebp}) {
    SCOPED_TRACE(Name(format));
    auto encoder = MakeEncoder(format);
    const Encoded e = Encode(*encoder, format, frames, durations);
    ExpectTiming(e.read, durations);
    for (size_t i = 0; i < frames.size() && i < e.read.frames.size(); ++i) {
      EXPECT_TRUE(e.read.frames[i].rgb == frames[i]) << "frame " << i;
    }
    if (format == Format::kWebp) {
      for (const ReadFrame& f : e.read.frames) EXPECT_TRUE(f.lossless);
    }
  }
}

// After the first, a GIF frame holds only the rectangle that changed, with
// the unchanged pixels in it transparent.
TEST(AnimationEncoder, GifStoresTheChangedRectangle) {
  const auto frames = Scene(6, false);
  GifEncoder encoder;
  const Encoded e = Encode(encoder, Format::kGif, frames, std::vector<int>(frames.size(), 100));
  ASSERT_TRUE(e.read.ok) << e.read.error;
  const ReadFrame& first = e.read.frames[0];
  EXPECT_EQ(first.width, kWidth);
  EXPECT_EQ(first.height, kHeight);
  for (size_t i = 1; i < e.read.frames.size(); ++i) {
    SCOPED_TRACE(i);
    const ReadFrame& f = e.read.frames[i];
    // The bounding box of the pixels that differ from the frame before.
    int left = kWidth, right = 0, top = kHeight, bottom = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const size_t p = static_cast<size_t>(y * kWidth + x) * 3;
        if (std::equal(&frames[i][p], &frames[i][p] + 3, &frames[i - 1][p])) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
    EXPECT_EQ(f.x, left);
    EXPECT_EQ(f.y, top);
    EXPECT_EQ(f.width, right - left);
    EXPECT_EQ(f.height, bottom - top);
    EXPECT_LT(f.width * f.height, kWidth * kHeight);
    EXPECT_GE(f.transparentIndex, 0);
  }
  // The palette: the five colours and a spare entry for transparency.
  EXPECT_EQ(e.read.palette.size(), 8u);
  EXPECT_EQ(encoder.PaletteReport().frameColours, 5u);
  EXPECT_EQ(encoder.PaletteReport().maxChannelError, 0);
}

// More colours than a GIF palette: WebP stays exact; the GIF keeps the flat
// colours exact, every colour its palette holds exact, and the rest close.
TEST(AnimationEncoder, ShadedFrames) {
  const auto frames = Scene(30, true);
  const std::vector<int> durations(frames.size(), 200);

  auto webp = MakeEncoder(Format::kWebp);
  const Encoded w = Encode(*webp, Format::kWebp, frames, durations);
  ExpectTiming(w.read, durations);
  for (size_t i = 0; i < frames.size() && i < w.read.frames.size(); ++i) {
    EXPECT_TRUE(w.read.frames[i].rgb == frames[i]) << "WebP frame " << i;
  }

  GifOptions options;
  options.flatColours = kFlat;
  GifEncoder gif(options);
  const Encoded g = Encode(gif, Format::kGif, frames, durations);
  ExpectTiming(g.read, durations);
  const GifPaletteReport& report = gif.PaletteReport();
  ASSERT_GT(report.frameColours, 256u) << "the scene must not fit a palette";
  EXPECT_EQ(report.paletteColours, 256u);
  EXPECT_EQ(report.flatColoursKept, kFlat.size());
  // Some 500 shades of one body share some 250 entries.
  EXPECT_GT(report.maxChannelError, 0);
  EXPECT_LE(report.maxChannelError, 6);
  size_t exactShades = 0;
  for (size_t i = 0; i < frames.size() && i < g.read.frames.size(); ++i) {
    const std::vector<uint8_t>& shown = g.read.frames[i].rgb;
    for (size_t p = 0; p < shown.size(); p += 3) {
      const Colour want = PackColour(&frames[i][p]);
      const Colour got = PackColour(&shown[p]);
      const bool inPalette = std::find(g.read.palette.begin(), g.read.palette.end(), want) != g.read.palette.end();
      if (inPalette || std::find(kFlat.begin(), kFlat.end(), want) != kFlat.end()) {
        ASSERT_EQ(got, want) << "frame " << i << " pixel " << p / 3;
        exactShades += inPalette;
      } else {
        ASSERT_LE(ChannelError(got, want), report.maxChannelError) << "frame " << i << " pixel " << p / 3;
      }
    }
  }
  EXPECT_GT(exactShades, 0u);
}

// Exactly 256 colours leave no spare entry: each frame marks its unchanged
// pixels with an entry its changed pixels do not use, and a frame whose
// changes use all 256 is stored whole.
TEST(AnimationEncoder, GifWithAllEntriesInUse) {
  constexpr int kSide = 16;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> rgb(kSide * kSide * 3);
  for (int i = 0; i < kSide * kSide; ++i) rgb[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(i);  // 256 reds
  frames.push_back(rgb);
  for (int i = 0; i < kSide * kSide; ++i) rgb[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(255 - i);  // all change
  frames.push_back(rgb);
  std::swap(rgb[0], rgb[3]);  // two pixels trade colours
  frames.push_back(rgb);
  frames.push_back(rgb);      // nothing changes

  GifEncoder encoder;
  std::string error;
  for (const auto& frame : frames) ASSERT_TRUE(encoder.AddFrame(View(frame, kSide, kSide), 100, &error)) << error;
  std::vector<uint8_t> file;
  ASSERT_TRUE(encoder.Finish(&file, &error)) << error;
  const ReadAnimation read = ReadGif(file);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.palette.size(), 256u);
  ASSERT_EQ(read.frames.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(read.frames[i].rgb == frames[i]) << "frame " << i;
  EXPECT_EQ(read.frames[1].transparentIndex, -1) << "every entry changed: stored whole";
  EXPECT_GE(read.frames[2].transparentIndex, 0);
  EXPECT_EQ(read.frames[2].width * read.frames[2].height, 2);
  EXPECT_EQ(read.frames[3].width * read.frames[3].height, 1) << "a frame with no change still takes its time";
}

// A GIF keeps a frame's time in hundredths of a second: the nearest one,
// and never none (viewers take a delay of 0 as "as fast as you can").
TEST(AnimationEncoder, GifDelaysAreTheNearestCentisecond) {
  const auto frames = Scene(7, false);
  const std::vector<int> durations = {15, 105, 104, 14, 4, 1995, 40};
  const std::vector<int> stored = {20, 110, 100, 10, 10, 2000, 40};
  GifEncoder encoder;
  const Encoded e = Encode(encoder, Format::kGif, frames, durations);
  ASSERT_TRUE(e.read.ok) << e.read.error;
  ASSERT_EQ(e.read.frames.size(), stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(e.read.frames[i].durationMs, stored[i]) << durations[i] << " ms";
  }
}

// More colours than entries: a pixel whose new colour has the entry its old
// one had shows no change, so it stays out of the stored rectangle.
TEST(AnimationEncoder, GifLeavesOutPixelsWhoseEntryStaysTheSame) {
  constexpr int kSide = 20;  // 400 colours on a grid 13 apart in red and green
  std::vector<uint8_t> first(kSide * kSide * 3);
  for (int i = 0; i < kSide * kSide; ++i) {
    first[static_cast<size_t>(i) * 3] = static_cast<uint8_t>((i % kSide) * 13);
    first[static_cast<size_t>(i) * 3 + 1] = static_cast<uint8_t>((i / kSide) * 13);
    first[static_cast<size_t>(i) * 3 + 2] = 40;
  }
  // The second frame: the pixel at (0, 0) one step bluer, a colour that no
  // cut of the grid's colours separates from its old one (they differ in
  // blue only, by far the narrowest range); the pixel at (17, 18) takes the
  // colour of the far corner (19, 0).
  std::vector<uint8_t> second = first;
  const size_t moved = 0;
  second[moved + 2] = 41;
  const size_t changed = static_cast<size_t>(18 * kSide + 17) * 3;
  const size_t corner = static_cast<size_t>(19) * 3;
  std::copy(&first[corner], &first[corner] + 3, &second[changed]);

  GifEncoder encoder;
  std::string error;
  ASSERT_TRUE(encoder.AddFrame(View(first, kSide, kSide), 100, &error)) << error;
  ASSERT_TRUE(encoder.AddFrame(View(second, kSide, kSide), 100, &error)) << error;
  std::vector<uint8_t> file;
  ASSERT_TRUE(encoder.Finish(&file, &error)) << error;
  const ReadAnimation read = ReadGif(file);
  ASSERT_TRUE(read.ok) << read.error;
  ASSERT_EQ(read.frames.size(), 2u);
  // As a viewer shows it: the moved pixel looks as it did, the other changed.
  EXPECT_TRUE(std::equal(&read.frames[1].rgb[moved], &read.frames[1].rgb[moved] + 3, &read.frames[0].rgb[moved]));
  EXPECT_FALSE(std::equal(&read.frames[1].rgb[changed], &read.frames[1].rgb[changed] + 3,
                          &read.frames[0].rgb[changed]));
  const ReadFrame& stored = read.frames[1];
  EXPECT_EQ(stored.x, 17);
  EXPECT_EQ(stored.y, 18);
  EXPECT_EQ(stored.width, 1);
  EXPECT_EQ(stored.height, 1);
}

TEST(AnimationEncoder, RefusesWhatItCannotEncode) {
  const std::vector<uint8_t> frame = synthetic::Frame(0, false);
  const std::vector<uint8_t> other(static_cast<size_t>((kWidth + 1) * kHeight) * 3, 3);
  for (Format format : {Format::kGif, Format::kWebp}) {
    SCOPED_TRACE(Name(format));
    std::string error;
    std::vector<uint8_t> file;
    EXPECT_FALSE(MakeEncoder(format)->Finish(&file, &error)) << "no frames";
    EXPECT_FALSE(error.empty());

    auto zero = MakeEncoder(format);
    error.clear();
    EXPECT_FALSE(zero->AddFrame(View(frame), 0, &error)) << "no duration";
    EXPECT_FALSE(error.empty());

    auto resized = MakeEncoder(format);
    ASSERT_TRUE(resized->AddFrame(View(frame), 100, &error));
    error.clear();
    EXPECT_FALSE(resized->AddFrame(View(other, kWidth + 1, kHeight), 100, &error)) << "another size";
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(resized->Finish(&file, &error)) << "after a refusal";
  }
}

TEST(AnimationEncoder, FormatFromTheFileName) {
  struct Case {
    const char* path;
    bool known;
    Format format;
  } const cases[] = {
      {"orbit.gif", true, Format::kGif},     {"out/Orbit.GIF", true, Format::kGif},
      {"orbit.webp", true, Format::kWebp},   {"a.b/orbit.WebP", true, Format::kWebp},
      {"orbit.png", false, Format::kGif},    {"orbit", false, Format::kGif},
      {".gif", false, Format::kGif},         {"x.gif/", false, Format::kGif},
      {"orbit.gif.png", false, Format::kGif}, {"orbitgif", false, Format::kGif},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Format format = Format::kGif;
    EXPECT_EQ(FormatForPath(c.path, &format), c.known);
    if (c.known) {
      EXPECT_EQ(format, c.format);
    }
  }
}

}  // namespace
}  // namespace animation
