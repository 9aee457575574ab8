// kelvane-export animation: its command line, read into a request.
#pragma once

#include <string>

#include "orbit/orbit.h"
#include "tools/animation/encoder.h"
#include "tools/export.h"

struct AnimationRequest {
  std::string path;  // --out FILE
  animation::Format format = animation::Format::kGif;
  int from = 1;      // --from N: the first frame
  int to = kTableSize - 1;  // --to M: the last frame that may be taken
  int every = 1;     // --every K: every K-th frame from N on
  int screenWidth = 1280;
  int screenHeight = 1024;
};

// kExitOk with the request filled in; otherwise kExitUsage after one line on
// standard error for a bad value, or the fault and the usage for a malformed
// command line.
int ParseAnimationArguments(const ExportArguments& arguments, AnimationRequest* request);
