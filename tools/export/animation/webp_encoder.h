// Animated WebP with libwebp's animation encoder, lossless.
#pragma once

#include <memory>

#include "tools/export/animation/encoder.h"

namespace animation {

// Each frame is encoded as it is added: the animation encoder stores the
// part that changed, lossless, so the decoded frames are the frames given.
class WebpEncoder : public Encoder {
 public:
  WebpEncoder();
  ~WebpEncoder() override;
  WebpEncoder(const WebpEncoder&) = delete;
  WebpEncoder& operator=(const WebpEncoder&) = delete;

  bool AddFrame(const RgbFrame& frame, int durationMs, std::string* error) override;
  bool Finish(std::vector<uint8_t>* file, std::string* error) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace animation
