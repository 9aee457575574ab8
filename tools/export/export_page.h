// What `kelvane-export page` is asked for.
#pragma once

#include <string>

#include "tools/export/frames_request.h"

namespace kelvane_export {

struct PageRequest {
  std::string path;  // --out FILE.html
  ScreenSize screen;
};

// Runs the program and writes the page; the exit status.
int RunPage(const PageRequest& request);

}  // namespace kelvane_export
