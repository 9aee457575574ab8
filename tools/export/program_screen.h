// The virtual screen the program runs on for an export: the headless
// back-end's, fresh, of the size the command asks for.
#pragma once

#include "platform/headless/headless.h"
#include "tools/export/frames_request.h"

namespace kelvane_export {

inline void ResetProgramScreen(const ScreenSize& screen) {
  headless::Config config;
  config.screenWidth = screen.width;
  config.screenHeight = screen.height;
  headless::Reset(config);
}

}  // namespace kelvane_export
