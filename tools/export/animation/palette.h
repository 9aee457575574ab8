// Colour palettes for pictures of at most 256 colours: the colours a set of
// frames holds, the ones drawn flat among them, and a palette chosen for them.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace animation {

// A colour as 0xRRGGBB.
using Colour = uint32_t;

inline Colour PackColour(uint8_t r, uint8_t g, uint8_t b) {
  return (static_cast<Colour>(r) << 16) | (static_cast<Colour>(g) << 8) | b;
}
inline Colour PackColour(const uint8_t* rgb) { return PackColour(rgb[0], rgb[1], rgb[2]); }
inline uint8_t Red(Colour c) { return static_cast<uint8_t>(c >> 16); }
inline uint8_t Green(Colour c) { return static_cast<uint8_t>(c >> 8); }
inline uint8_t Blue(Colour c) { return static_cast<uint8_t>(c); }

// The largest difference in any one channel between two colours.
int ChannelError(Colour a, Colour b);

// How many pixels of each colour.
using ColourCounts = std::unordered_map<Colour, uint64_t>;

// The colours of flat drawing (lines, points, the clear colour) as the counts
// hold them. A drawing colour given in floating point reaches the pixels
// rounded either way, so each nominal colour is matched to the counted colour
// within one step of it in every channel that has the most pixels; a nominal
// colour with no such neighbour is left out.
std::vector<Colour> FindFlatColours(const ColourCounts& counts, const std::vector<Colour>& nominal);

// A palette of at most maxColours entries for the counted colours. When there
// are no more than maxColours it holds every one of them. Otherwise it holds
// the flat colours that the counts hold, exactly, and spends the rest of the
// entries on the other colours by median cut: the box of colours with the
// widest channel range is split at the median pixel of that channel until
// the entries are spent (a box whose channels have equal ranges is cut in the
// first of them in the order red, green, blue; among boxes of equal range the
// one with more pixels goes first), and each box gives the mean of its pixels.
std::vector<Colour> BuildPalette(const ColourCounts& counts, const std::vector<Colour>& flat,
                                 int maxColours);

// Every counted colour's nearest palette entry (least squared distance; a
// colour the palette holds is its own entry).
class PaletteMap {
 public:
  PaletteMap(const std::vector<Colour>& palette, const ColourCounts& counts);

  // The entry of a counted colour; the nearest entry for any other.
  uint8_t Index(Colour colour) const;
  // The largest channel error of any counted colour: 0 when the palette
  // holds every colour.
  int MaxChannelError() const { return maxChannelError_; }

 private:
  uint8_t Nearest(Colour colour) const;

  std::vector<Colour> palette_;
  std::unordered_map<Colour, uint8_t> index_;
  int maxChannelError_ = 0;
};

}  // namespace animation
