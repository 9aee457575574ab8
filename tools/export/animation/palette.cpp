/*
 * Turns pixel counts into a palette of at most a given size and maps colours onto it.
 * FindFlatColours matches each nominal drawing colour to its most common counted neighbour.
 * BuildPalette either keeps every counted colour, sorted, or keeps the flat colours and fills the
 * remaining entries by median cut over the other colours, ordered by value so the result repeats.
 * PaletteMap then resolves each counted colour to an entry once, recording the worst channel
 * error, and searches only for colours it was not built with.
 */
#include "tools/export/animation/palette.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace animation {

namespace {

// Channel 0 is red, 1 green, 2 blue: for 0x123456, channel 1 shifts by 8 to 0x1234, and the cast
// keeps 0x34.
uint8_t Channel(Colour c, int channel) { return static_cast<uint8_t>(c >> (16 - 8 * channel)); }

// Median cut sorts these in place; each Box refers to a half-open index range of them.
struct Counted {
  Colour colour;
  uint64_t count;
};

// A box of median cut: a run of the colours, and their range in each channel.
struct Box {
  size_t begin = 0, end = 0;
  uint64_t pixels = 0;
  // Starting low at 255 and high at 0 lets the first colour set both bounds.
  int low[3] = {255, 255, 255};
  int high[3] = {0, 0, 0};

  // The channel with the largest range; among channels of equal range the
  // first in the order red, green, blue, so that the same colours are always
  // cut the same way.
  int WidestChannel() const {
    int widest = 0;
    for (int c = 1; c < 3; ++c) {
      if (high[c] - low[c] > high[widest] - low[widest]) widest = c;
    }
    return widest;
  }
  // The colours are distinct map keys, so an extent of 0 means the box holds a single colour.
  int Extent() const { return high[WidestChannel()] - low[WidestChannel()]; }
};

Box MakeBox(const std::vector<Counted>& colours, size_t begin, size_t end) {
  Box box;
  box.begin = begin;
  box.end = end;
  for (size_t i = begin; i < end; ++i) {
    box.pixels += colours[i].count;
    for (int c = 0; c < 3; ++c) {
      box.low[c] = std::min<int>(box.low[c], Channel(colours[i].colour, c));
      box.high[c] = std::max<int>(box.high[c], Channel(colours[i].colour, c));
    }
  }
  return box;
}

// Splits a box whose widest channel has a range, at the pixel median of that
// channel moved to the nearest place where the channel's value changes, so
// that both halves are smaller than the box.
std::pair<Box, Box> SplitBox(std::vector<Counted>& colours, const Box& box) {
  const int channel = box.WidestChannel();
  const auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
  const auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
  // Ties on the channel are ordered by the whole colour, so equal inputs sort the same way each
  // time.
  std::sort(first, last, [channel](const Counted& a, const Counted& b) {
    const uint8_t va = Channel(a.colour, channel), vb = Channel(b.colour, channel);
    return va != vb ? va < vb : a.colour < b.colour;
  });
  auto value = [&colours, channel](size_t i) { return Channel(colours[i].colour, channel); };

  uint64_t below = 0;
  size_t median = box.begin;
  // This stops at the colour where the pixels below it, plus its own, reach half the box. For
  // counts 1, 1 and 5 (total 7), it passes the first two, since 2 < 7 and 4 < 7, and stops at
  // index 2.
  while (median + 1 < box.end && (below + colours[median].count) * 2 < box.pixels) {
    below += colours[median].count;
    ++median;
  }
  // The split comes after `median`: the first index of the upper half.
  size_t split = median + 1;
  size_t forward = split;
  while (forward < box.end && value(forward) == value(forward - 1)) ++forward;
  // In the 1, 1, 5 case, forward reaches the end, so the split moves back from index 2 to the
  // first index whose value differs from the one before.
  if (forward < box.end) {
    split = forward;
  } else {
    split = median;
    while (value(split) == value(split - 1)) --split;  // the range guarantees a change
  }
  return {MakeBox(colours, box.begin, split), MakeBox(colours, split, box.end)};
}

// The mean is weighted by pixel count and rounded to nearest by adding n/2; n is at least 1 so an
// empty box cannot divide by zero.
Colour MeanColour(const std::vector<Counted>& colours, const Box& box) {
  uint64_t sums[3] = {0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i) {
    for (int c = 0; c < 3; ++c) sums[c] += Channel(colours[i].colour, c) * colours[i].count;
  }
  const uint64_t n = std::max<uint64_t>(box.pixels, 1);
  auto mean = [n](uint64_t sum) { return static_cast<uint8_t>((sum + n / 2) / n); };
  return PackColour(mean(sums[0]), mean(sums[1]), mean(sums[2]));
}

// The colours are taken by value because SplitBox reorders them. The result can hold fewer than
// `entries` colours when every box is down to one colour.
std::vector<Colour> MedianCut(std::vector<Counted> colours, int entries) {
  std::vector<Colour> palette;
  if (colours.empty() || entries <= 0) return palette;
  std::vector<Box> boxes = {MakeBox(colours, 0, colours.size())};
  while (static_cast<int>(boxes.size()) < entries) {
    // The widest box, the one with more pixels among equally wide ones.
    size_t widest = 0;
    for (size_t i = 1; i < boxes.size(); ++i) {
      const int a = boxes[i].Extent(), b = boxes[widest].Extent();
      if (a > b || (a == b && boxes[i].pixels > boxes[widest].pixels)) widest = i;
    }
    if (boxes[widest].Extent() == 0) break;  // every box is a single colour
    const std::pair<Box, Box> halves = SplitBox(colours, boxes[widest]);
    boxes[widest] = halves.first;
    boxes.push_back(halves.second);
  }
  for (const Box& box : boxes) palette.push_back(MeanColour(colours, box));
  return palette;
}

// The largest value is 3 × 255² = 195075, which fits in an int.
int SquaredDistance(Colour a, Colour b) {
  int sum = 0;
  for (int c = 0; c < 3; ++c) {
    const int d = Channel(a, c) - Channel(b, c);
    sum += d * d;
  }
  return sum;
}

}  // namespace

int ChannelError(Colour a, Colour b) {
  int error = 0;
  for (int c = 0; c < 3; ++c) error = std::max(error, std::abs(Channel(a, c) - Channel(b, c)));
  return error;
}

// Each nominal colour is checked against its 27 neighbours within one step per channel, clipped at
// 0 and 255. Equal counts go to the smaller colour value.
std::vector<Colour> FindFlatColours(const ColourCounts& counts, const std::vector<Colour>& nominal) {
  std::vector<Colour> found;
  for (Colour n : nominal) {
    Colour best = 0;
    uint64_t bestCount = 0;
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dg = -1; dg <= 1; ++dg) {
        for (int db = -1; db <= 1; ++db) {
          const int r = Red(n) + dr, g = Green(n) + dg, b = Blue(n) + db;
          if (r < 0 || g < 0 || b < 0 || r > 255 || g > 255 || b > 255) continue;
          const Colour c = PackColour(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
          const auto it = counts.find(c);
          if (it == counts.end()) continue;
          if (it->second > bestCount || (it->second == bestCount && c < best)) {
            best = c;
            bestCount = it->second;
          }
        }
      }
    }
    // A nominal colour with no counted neighbour leaves bestCount at 0 and is skipped. Two nominal
    // colours that match the same counted colour add it once, in the order of `nominal`.
    if (bestCount > 0 && std::find(found.begin(), found.end(), best) == found.end()) found.push_back(best);
  }
  return found;
}

std::vector<Colour> BuildPalette(const ColourCounts& counts, const std::vector<Colour>& flat,
                                 int maxColours) {
  std::vector<Colour> palette;
  // Sorting makes the palette independent of the hash map's iteration order.
  if (counts.size() <= static_cast<size_t>(maxColours)) {
    for (const auto& entry : counts) palette.push_back(entry.first);
    std::sort(palette.begin(), palette.end());
    return palette;
  }
  std::unordered_set<Colour> kept;
  for (Colour c : flat) {
    if (static_cast<int>(palette.size()) == maxColours) break;
    // Only flat colours that are counted are kept, each once, and never more than maxColours of
    // them.
    if (counts.count(c) != 0 && kept.insert(c).second) palette.push_back(c);
  }
  std::vector<Counted> others;
  for (const auto& entry : counts) {
    if (kept.count(entry.first) == 0) others.push_back({entry.first, entry.second});
  }
  // A fixed order, so that the same colours always give the same palette.
  std::sort(others.begin(), others.end(), [](const Counted& a, const Counted& b) { return a.colour < b.colour; });
  // If the flat colours use every entry, MedianCut is asked for 0 and adds nothing.
  const std::vector<Colour> shades = MedianCut(std::move(others), maxColours - static_cast<int>(palette.size()));
  palette.insert(palette.end(), shades.begin(), shades.end());
  return palette;
}

PaletteMap::PaletteMap(const std::vector<Colour>& palette, const ColourCounts& counts) : palette_(palette) {
  std::unordered_map<Colour, uint8_t> exact;
  // Filling from the end means a colour that appears twice in the palette maps to its lowest
  // index. Indices are stored as uint8_t, so the palette must hold at most 256 entries.
  for (size_t i = palette_.size(); i-- > 0;) exact[palette_[i]] = static_cast<uint8_t>(i);
  index_.reserve(counts.size());
  for (const auto& entry : counts) {
    const auto it = exact.find(entry.first);
    // Each counted colour is resolved once here, so Index answers for it with a single lookup.
    const uint8_t index = it != exact.end() ? it->second : Nearest(entry.first);
    index_.emplace(entry.first, index);
    maxChannelError_ = std::max(maxChannelError_, ChannelError(entry.first, palette_[index]));
  }
}

uint8_t PaletteMap::Index(Colour colour) const {
  const auto it = index_.find(colour);
  // A colour that was not counted costs a linear search of the palette on every call.
  return it != index_.end() ? it->second : Nearest(colour);
}

uint8_t PaletteMap::Nearest(Colour colour) const {
  size_t best = 0;
  int bestDistance = SquaredDistance(colour, palette_.empty() ? colour : palette_[0]);
  for (size_t i = 1; i < palette_.size(); ++i) {
    const int d = SquaredDistance(colour, palette_[i]);
    // The strict comparison keeps the lowest index among equally near entries.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace animation
