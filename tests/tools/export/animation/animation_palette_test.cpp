// The GIF palette: every colour when they fit, flat colours kept exactly and
// a bounded error for the rest when they do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tools/export/animation/palette.h"

namespace animation {
namespace {

bool Holds(const std::vector<Colour>& palette, Colour c) {
  return std::find(palette.begin(), palette.end(), c) != palette.end();
}

// A lit sphere's colours: a material colour from dark to full, then towards
// white in the highlight, each intensity on a few thousand pixels' worth.
ColourCounts SphereShading(uint8_t r, uint8_t g, uint8_t b, int steps) {
  ColourCounts counts;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double diffuse = std::min(1.0, 1.3 * t);
    const double highlight = std::max(0.0, t - 0.75) * 4.0;
    auto channel = [&](uint8_t c) {
      return static_cast<uint8_t>(std::min(255.0, c * diffuse + (255.0 - c * diffuse) * highlight * 0.8));
    };
    counts[PackColour(channel(r), channel(g), channel(b))] += 1 + static_cast<uint64_t>(i % 7);
  }
  return counts;
}

TEST(Palette, HoldsEveryColourWhenTheyFit) {
  for (int n : {1, 2, 200, 255, 256}) {
    SCOPED_TRACE(n);
    ColourCounts counts;
    for (int i = 0; i < n; ++i) counts[PackColour(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7)] = 1 + i;
    const std::vector<Colour> palette = BuildPalette(counts, {}, 256);
    EXPECT_EQ(palette.size(), static_cast<size_t>(n));
    const PaletteMap map(palette, counts);
    EXPECT_EQ(map.MaxChannelError(), 0);
    for (const auto& entry : counts) EXPECT_EQ(palette[map.Index(entry.first)], entry.first);
  }
}

// Two spheres' shading (thousands of colours) beside flat colours: the flat
// colours are entries of their own, every other colour lands near an entry.
TEST(Palette, KeepsFlatColoursAndSpendsTheRestOnShading) {
  ColourCounts counts = SphereShading(255, 204, 26, 3000);
  for (const auto& entry : SphereShading(51, 102, 230, 3000)) counts[entry.first] += entry.second;
  // The last lies among the first sphere's shades, on few pixels: median
  // cut alone would merge it with its neighbours.
  const std::vector<Colour> flat = {PackColour(3, 3, 3),       PackColour(230, 102, 102), PackColour(76, 230, 102),
                                    PackColour(128, 153, 178), PackColour(204, 230, 26),  PackColour(180, 145, 21)};
  const uint64_t flatPixels[] = {600000, 1200, 1900, 4600, 5500, 2};
  for (size_t i = 0; i < flat.size(); ++i) counts[flat[i]] += flatPixels[i];
  ASSERT_GT(counts.size(), 1000u);

  const std::vector<Colour> palette = BuildPalette(counts, flat, 256);
  ASSERT_EQ(palette.size(), 256u);
  const PaletteMap map(palette, counts);
  for (Colour c : flat) {
    EXPECT_TRUE(Holds(palette, c));
    EXPECT_EQ(palette[map.Index(c)], c);
  }
  // Two curves through colour space share about 250 entries: a few steps apart.
  EXPECT_LE(map.MaxChannelError(), 4);
  for (const auto& entry : counts) EXPECT_LE(ChannelError(entry.first, palette[map.Index(entry.first)]), map.MaxChannelError());
}

// The worst case for a palette: colours all over the cube. The error stays
// within a box of the cut.
TEST(Palette, ScatteredColoursStayWithinTheirBox) {
  std::mt19937 random(12);
  ColourCounts counts;
  while (counts.size() < 20000) counts[random() & 0xffffff] += 1 + random() % 4;
  const std::vector<Colour> palette = BuildPalette(counts, {}, 256);
  ASSERT_EQ(palette.size(), 256u);
  const PaletteMap map(palette, counts);
  // 256 boxes of a 256-wide cube are about 40 wide a side.
  EXPECT_LE(map.MaxChannelError(), 40);
}

// The cut falls at the median pixel, not the median colour: one heavy colour
// gets an entry to itself; each box gives the mean of its pixels.
TEST(Palette, MedianCutSplitsAtThePixelMedian) {
  const ColourCounts counts = {
      {PackColour(0, 0, 0), 1000}, {PackColour(100, 0, 0), 1}, {PackColour(200, 0, 0), 3}};
  const std::vector<Colour> two = BuildPalette(counts, {}, 2);
  EXPECT_EQ(two, (std::vector<Colour>{PackColour(0, 0, 0), PackColour(175, 0, 0)}));

  // Flat colours come first and the cut works on the others only.
  const std::vector<Colour> withFlat = BuildPalette(counts, {PackColour(100, 0, 0)}, 2);
  EXPECT_EQ(withFlat, (std::vector<Colour>{PackColour(100, 0, 0), PackColour(1, 0, 0)}));
  const PaletteMap map(withFlat, counts);
  EXPECT_EQ(map.Index(PackColour(200, 0, 0)), 0) << "the nearest entry, not the box's";
  EXPECT_EQ(map.MaxChannelError(), 100);
}

// Channels of equal range in a box: red is cut before green, green before
// blue. Four colours at the corners of a square, two entries: the cut's
// channel shows in the means.
TEST(Palette, EqualRangesAreCutInTheOrderRedGreenBlue) {
  struct Case {
    const char* channels;
    Colour corners[4];
    std::vector<Colour> palette;
  } const cases[] = {
      {"red and green",
       {PackColour(0, 0, 9), PackColour(0, 100, 9), PackColour(100, 0, 9), PackColour(100, 100, 9)},
       {PackColour(0, 50, 9), PackColour(100, 50, 9)}},
      {"green and blue",
       {PackColour(9, 0, 0), PackColour(9, 0, 100), PackColour(9, 100, 0), PackColour(9, 100, 100)},
       {PackColour(9, 0, 50), PackColour(9, 100, 50)}},
      {"red and blue",
       {PackColour(0, 9, 0), PackColour(0, 9, 100), PackColour(100, 9, 0), PackColour(100, 9, 100)},
       {PackColour(0, 9, 50), PackColour(100, 9, 50)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    ColourCounts counts;
    for (Colour corner : c.corners) counts[corner] = 10;
    EXPECT_EQ(BuildPalette(counts, {}, 2), c.palette);
  }
}

TEST(Palette, TheSameColoursGiveTheSamePalette) {
  std::mt19937 random(5);
  std::vector<std::pair<Colour, uint64_t>> colours;
  for (int i = 0; i < 3000; ++i) colours.push_back({random() & 0xffffff, 1 + random() % 9});
  ColourCounts forward, backward;
  for (const auto& c : colours) forward[c.first] += c.second;
  for (auto it = colours.rbegin(); it != colours.rend(); ++it) backward[it->first] += it->second;
  EXPECT_EQ(BuildPalette(forward, {}, 256), BuildPalette(backward, {}, 256));
}

// A colour given as 0.3 reaches the pixels as 76 or 77: the frames' own
// colour is the one with the most pixels within a step of the nominal one.
TEST(Palette, FlatColoursAreFoundAsTheFramesHoldThem) {
  const ColourCounts counts = {
      {PackColour(76, 230, 102), 1900},  // the line
      {PackColour(77, 230, 102), 3},     // a shade that happens to lie next to it
      {PackColour(204, 230, 26), 5500},
      {PackColour(30, 30, 30), 100},
  };
  const std::vector<Colour> nominal = {
      PackColour(77, 230, 102),  // rounded the other way
      PackColour(204, 230, 26),  // exact
      PackColour(32, 30, 30),    // two steps away: a different colour
      PackColour(26, 230, 230),  // not in the frames
      PackColour(205, 229, 25),  // a second name for one already found
  };
  EXPECT_EQ(FindFlatColours(counts, nominal),
            (std::vector<Colour>{PackColour(76, 230, 102), PackColour(204, 230, 26)}));
}

}  // namespace
}  // namespace animation
