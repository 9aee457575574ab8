// What `kelvane-export animation` is asked for.
#pragma once

#include <string>

#include "tools/export/animation/encoder.h"
#include "tools/export/frames_request.h"

namespace kelvane_export {

struct AnimationRequest {
  std::string path;  // --out FILE
  animation::Format format = animation::Format::kGif;
  int from = kFirstFrame;  // --from N: the first frame
  int to = kLastFrame;     // --to M: the last frame that may be taken
  int every = 1;           // --every K: every K-th frame from N on
  ScreenSize screen;
};

// Runs the program and writes the animation; the exit status.
int RunAnimation(const AnimationRequest& request);

}  // namespace kelvane_export
