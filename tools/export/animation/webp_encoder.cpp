#include "tools/export/animation/webp_encoder.h"

#include <webp/encode.h>
#include <webp/mux.h>

namespace animation {

namespace {

// Lossless effort (0 fastest to 9 smallest): 3 keeps the whole playback well
// under the size of the PNG frames and encodes it about as fast as they are
// written.
constexpr int kLosslessLevel = 3;

}  // namespace

struct WebpEncoder::State {
  WebPAnimEncoder* encoder = nullptr;
  WebPConfig config;
  int width = 0, height = 0;
  int timestampMs = 0;  // where the next frame starts
  int frames = 0;
  bool failed = false;

  bool Fail(const std::string& reason, std::string* error) {
    failed = true;
    *error = "WebP encoding failed: " + reason;
    return false;
  }
  std::string EncoderError() const {
    const char* text = encoder != nullptr ? WebPAnimEncoderGetError(encoder) : nullptr;
    return text != nullptr && *text != '\0' ? text : "unknown error";
  }
};

WebpEncoder::WebpEncoder() : state_(std::make_unique<State>()) {}

WebpEncoder::~WebpEncoder() {
  if (state_->encoder != nullptr) WebPAnimEncoderDelete(state_->encoder);
}

bool WebpEncoder::AddFrame(const RgbFrame& frame, int durationMs, std::string* error) {
  State& s = *state_;
  if (s.failed) return s.Fail("an earlier frame was refused", error);
  if (frame.rgb == nullptr || frame.width <= 0 || frame.height <= 0 || durationMs <= 0 ||
      (s.frames > 0 && (frame.width != s.width || frame.height != s.height))) {
    return s.Fail("a frame without pixels, of another size or with no duration", error);
  }
  if (s.encoder == nullptr) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&s.config) ||
        !WebPConfigLosslessPreset(&s.config, kLosslessLevel)) {
      return s.Fail("libwebp does not match its headers", error);
    }
    options.anim_params.loop_count = 0;  // forever
    options.allow_mixed = 0;             // lossless only
    // No key frames after the first: the animation is played from the
    // start, never sought into, and a key frame is a whole frame again.
    options.kmax = 0;
    s.encoder = WebPAnimEncoderNew(frame.width, frame.height, &options);
    if (s.encoder == nullptr) return s.Fail("out of memory", error);
    s.width = frame.width;
    s.height = frame.height;
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return s.Fail("libwebp does not match its headers", error);
  picture.use_argb = 1;
  picture.width = frame.width;
  picture.height = frame.height;
  if (!WebPPictureImportRGB(&picture, frame.rgb, frame.width * 3)) {
    WebPPictureFree(&picture);
    return s.Fail("out of memory", error);
  }
  const bool added = WebPAnimEncoderAdd(s.encoder, &picture, s.timestampMs, &s.config) != 0;
  WebPPictureFree(&picture);
  if (!added) return s.Fail(s.EncoderError(), error);
  s.timestampMs += durationMs;
  ++s.frames;
  return true;
}

bool WebpEncoder::Finish(std::vector<uint8_t>* file, std::string* error) {
  State& s = *state_;
  if (s.failed || s.frames == 0) return s.Fail(s.failed ? "a frame was refused" : "no frames", error);
  // A last call without a picture gives the last frame its duration.
  if (!WebPAnimEncoderAdd(s.encoder, nullptr, s.timestampMs, nullptr)) return s.Fail(s.EncoderError(), error);
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(s.encoder, &data)) return s.Fail(s.EncoderError(), error);
  file->assign(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  return true;
}

}  // namespace animation
