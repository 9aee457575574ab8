// Animated GIF with giflib: one global palette, frames after the first as
// the rectangle that changed.
#pragma once

#include <memory>
#include <vector>

#include "tools/export/animation/encoder.h"
#include "tools/export/animation/palette.h"

namespace animation {

struct GifOptions {
  // Colours the frames draw flat (lines, points, text, the clear colour), as
  // their nominal 8-bit values: the palette keeps the colours the frames
  // really hold for them exactly when it cannot hold every colour.
  std::vector<Colour> flatColours;
};

// What the palette of a finished GIF did with the colours of its frames.
struct GifPaletteReport {
  size_t frameColours = 0;   // distinct colours in the frames
  size_t paletteColours = 0; // entries of the palette in use
  size_t flatColoursKept = 0;
  int maxChannelError = 0;   // 0: every pixel is exact
};

// Frames are kept as their changes until Finish, which builds the palette
// from every colour they hold (all of them when there are at most 256),
// maps each pixel to its nearest entry without dithering, and writes the
// first frame whole and each later one as the rectangle of pixels whose
// palette entry changed, the unchanged ones transparent, each left in place
// for the next. Durations are stored in hundredths of a second.
class GifEncoder : public Encoder {
 public:
  explicit GifEncoder(GifOptions options = GifOptions());
  ~GifEncoder() override;
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  bool AddFrame(const RgbFrame& frame, int durationMs, std::string* error) override;
  bool Finish(std::vector<uint8_t>* file, std::string* error) override;

  // After a successful Finish.
  const GifPaletteReport& PaletteReport() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace animation
