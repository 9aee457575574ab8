// The virtual screen the program runs on for an export: the headless
// back-end's, fresh, of the size the command asks for.
#pragma once

#include <string>

#include "platform/headless/headless.h"
#include "tools/export/export.h"
#include "tools/export/frames_request.h"

namespace kelvane_export {

inline void ResetProgramScreen(const ScreenSize& screen) {
  headless::Config config;
  config.screenWidth = screen.width;
  config.screenHeight = screen.height;
  headless::Reset(config);
}

// Whether the program can draw here at all (offscreen OpenGL): kExitOk, or
// the reason said in one line and kExitWriteFailed, before anything is written.
inline int CheckProgramCanDraw() {
  const std::string& problem = headless::GlUnavailable();
  if (problem.empty()) return kExitOk;
  PrintLine(problem);
  return kExitWriteFailed;
}

}  // namespace kelvane_export
