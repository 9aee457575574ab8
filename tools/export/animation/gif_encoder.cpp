#include "tools/export/animation/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "tools/export/animation/frame_diff.h"

namespace animation {

namespace {

constexpr int kMaxColours = 256;
constexpr int kBytesPerPixel = 3;

struct StoredFrame {
  FrameChange change;  // from the frame before; the first frame is kept whole
  int durationMs = 0;
};

int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

// The smallest power of two, 2 or more, that holds n entries: giflib's
// colour maps come only in those sizes.
int ColourMapSize(size_t n) {
  int size = 2;
  while (static_cast<size_t>(size) < n) size *= 2;
  return size;
}

// A GIF delay: hundredths of a second, at least one.
int DelayCentiseconds(int durationMs) { return std::max(1, (durationMs + 5) / 10); }

// giflib calls that report failure as GIF_ERROR, turned into one message.
class GifWriter {
 public:
  explicit GifWriter(std::vector<uint8_t>* out) {
    int error = 0;
    gif_ = EGifOpen(out, WriteToVector, &error);
    if (gif_ == nullptr) error_ = error;
  }
  ~GifWriter() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  bool Ok() const { return error_ == 0; }
  std::string Error() const {
    const char* text = GifErrorString(error_);
    return std::string("GIF encoding failed: ") + (text != nullptr ? text : "unknown error");
  }

  // The global colour map: the palette, then unused entries up to `entries`.
  void Start(int width, int height, const std::vector<Colour>& palette, size_t entries) {
    if (!Ok()) return;
    ColorMapObject* map = GifMakeMapObject(ColourMapSize(entries), nullptr);
    if (map == nullptr) {
      error_ = E_GIF_ERR_NOT_ENOUGH_MEM;
      return;
    }
    for (int i = 0; i < map->ColorCount; ++i) {
      const Colour c = static_cast<size_t>(i) < palette.size() ? palette[static_cast<size_t>(i)] : 0;
      map->Colors[i] = GifColorType{Red(c), Green(c), Blue(c)};
    }
    EGifSetGifVersion(gif_, true);
    // The screen description copies the map.
    Check(EGifPutScreenDesc(gif_, width, height, 8, 0, map));
    GifFreeMapObject(map);
    LoopForever();
  }

  void PutFrame(const Rect& rect, int delayCs, int transparentIndex, std::vector<GifPixelType>& pixels) {
    if (!Ok()) return;
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = transparentIndex;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    Check(EGifPutImageDesc(gif_, rect.x, rect.y, rect.width, rect.height, false, nullptr));
    Check(EGifPutLine(gif_, pixels.data(), static_cast<int>(pixels.size())));
  }

  bool Close() {
    if (gif_ == nullptr) return Ok();
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result == GIF_ERROR && Ok()) error_ = error;
    return Ok();
  }

 private:
  // The application extension that makes viewers play the frames over and
  // over: loop count 0.
  void LoopForever() {
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
    Check(EGifPutExtensionBlock(gif_, sizeof kName, kName));
    Check(EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop));
    Check(EGifPutExtensionTrailer(gif_));
  }

  void Check(int result) {
    if (result == GIF_ERROR && Ok()) error_ = gif_->Error != 0 ? gif_->Error : E_GIF_ERR_WRITE_FAILED;
  }

  GifFileType* gif_ = nullptr;
  int error_ = 0;
};

}  // namespace

struct GifEncoder::State {
  GifOptions options;
  int width = 0, height = 0;
  std::vector<uint8_t> first;   // the first frame, whole
  std::vector<uint8_t> canvas;  // the last frame added
  std::vector<StoredFrame> frames;
  ColourCounts counts;          // of the first frame and of every change
  GifPaletteReport report;
  bool failed = false;
};

GifEncoder::GifEncoder(GifOptions options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
}

GifEncoder::~GifEncoder() = default;

const GifPaletteReport& GifEncoder::PaletteReport() const { return state_->report; }

bool GifEncoder::AddFrame(const RgbFrame& frame, int durationMs, std::string* error) {
  State& s = *state_;
  if (s.failed) {
    *error = "GIF encoding failed: an earlier frame was refused";
    return false;
  }
  if (frame.rgb == nullptr || frame.width <= 0 || frame.height <= 0 || durationMs <= 0 ||
      (!s.frames.empty() && (frame.width != s.width || frame.height != s.height))) {
    s.failed = true;
    *error = "GIF encoding failed: a frame without pixels, of another size or with no duration";
    return false;
  }
  const size_t bytes = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * kBytesPerPixel;
  StoredFrame stored;
  stored.durationMs = durationMs;
  if (s.frames.empty()) {
    s.width = frame.width;
    s.height = frame.height;
    s.first.assign(frame.rgb, frame.rgb + bytes);
    s.canvas = s.first;
    for (size_t i = 0; i < bytes; i += kBytesPerPixel) ++s.counts[PackColour(&s.first[i])];
  } else {
    stored.change = DiffFrames(s.canvas.data(), frame.rgb, s.width, s.height, kBytesPerPixel);
    std::memcpy(s.canvas.data(), frame.rgb, bytes);
    const std::vector<uint8_t>& values = stored.change.values;
    for (size_t i = 0; i < values.size(); i += kBytesPerPixel) ++s.counts[PackColour(&values[i])];
  }
  s.frames.push_back(std::move(stored));
  return true;
}

bool GifEncoder::Finish(std::vector<uint8_t>* file, std::string* error) {
  State& s = *state_;
  if (s.failed || s.frames.empty()) {
    *error = s.failed ? "GIF encoding failed: a frame was refused" : "GIF encoding failed: no frames";
    return false;
  }
  const std::vector<Colour> flat = FindFlatColours(s.counts, s.options.flatColours);
  const std::vector<Colour> palette = BuildPalette(s.counts, flat, kMaxColours);
  const PaletteMap map(palette, s.counts);
  s.report.frameColours = s.counts.size();
  s.report.paletteColours = palette.size();
  s.report.flatColoursKept = flat.size();
  s.report.maxChannelError = map.MaxChannelError();

  // A spare entry beyond the palette marks unchanged pixels in every frame;
  // with all 256 in use, each frame takes an entry that its changed pixels do
  // not use, or stores its rectangle whole when they use them all.
  const bool spareEntry = palette.size() < static_cast<size_t>(kMaxColours);
  const int spareIndex = static_cast<int>(palette.size());

  file->clear();
  GifWriter writer(file);
  writer.Start(s.width, s.height, palette, spareEntry ? palette.size() + 1 : palette.size());

  const size_t pixelCount = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
  std::vector<GifPixelType> shown(pixelCount);  // the palette entries on the screen
  for (size_t p = 0; p < pixelCount; ++p) shown[p] = map.Index(PackColour(&s.first[p * kBytesPerPixel]));
  std::vector<GifPixelType> pixels(shown);
  Rect whole;
  whole.width = s.width;
  whole.height = s.height;
  writer.PutFrame(whole, DelayCentiseconds(s.frames[0].durationMs), NO_TRANSPARENT_COLOR, pixels);

  for (size_t f = 1; f < s.frames.size() && writer.Ok(); ++f) {
    // The pixels whose palette entry changes: a pixel whose colour changed
    // to one with the same entry stays out.
    FrameChange entries;
    bool used[kMaxColours] = {};
    const FrameChange& change = s.frames[f].change;
    const uint8_t* value = change.values.data();
    for (const FrameChange::Run& run : change.runs) {
      for (uint32_t p = run.start; p < run.start + run.length; ++p, value += kBytesPerPixel) {
        const GifPixelType index = map.Index(PackColour(value));
        if (index == shown[p]) continue;
        FrameChange::Run* last = entries.runs.empty() ? nullptr : &entries.runs.back();
        if (last != nullptr && last->start + last->length == p && p % static_cast<uint32_t>(s.width) != 0) {
          ++last->length;
        } else {
          entries.runs.push_back({p, 1});
        }
        entries.values.push_back(index);
        used[index] = true;
      }
    }
    ApplyChange(entries, 1, shown.data());
    Rect rect = ChangedRect(entries, s.width);
    if (rect.Empty()) rect.width = rect.height = 1;  // nothing changed: one transparent pixel keeps the frame's time

    int transparent = spareEntry ? spareIndex : NO_TRANSPARENT_COLOR;
    for (int i = 0; transparent == NO_TRANSPARENT_COLOR && i < kMaxColours; ++i) {
      if (!used[i]) transparent = i;
    }
    pixels.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height));
    if (transparent == NO_TRANSPARENT_COLOR) {
      // Every entry is in use among the changed pixels: the rectangle whole.
      for (int y = 0; y < rect.height; ++y) {
        const size_t row = static_cast<size_t>(rect.y + y) * static_cast<size_t>(s.width) + static_cast<size_t>(rect.x);
        std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(rect.width)], &shown[row],
                    static_cast<size_t>(rect.width));
      }
    } else {
      std::fill(pixels.begin(), pixels.end(), static_cast<GifPixelType>(transparent));
      const uint8_t* index = entries.values.data();
      for (const FrameChange::Run& run : entries.runs) {
        const int x = static_cast<int>(run.start % static_cast<uint32_t>(s.width)) - rect.x;
        const int y = static_cast<int>(run.start / static_cast<uint32_t>(s.width)) - rect.y;
        std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(rect.width) + static_cast<size_t>(x)], index,
                    run.length);
        index += run.length;
      }
    }
    writer.PutFrame(rect, DelayCentiseconds(s.frames[f].durationMs), transparent, pixels);
  }
  if (!writer.Close()) {
    *error = writer.Error();
    file->clear();
    return false;
  }
  return true;
}

}  // namespace animation
