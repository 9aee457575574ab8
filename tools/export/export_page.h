// What `kelvane-export page` is asked for.
#pragma once

#include <string>

#include "tools/export/frames_request.h"

struct PageRequest {
  std::string path;  // --out FILE.html
  int screenWidth = kDefaultScreenWidth;
  int screenHeight = kDefaultScreenHeight;
};

// Runs the program and writes the page; the exit status.
int RunPage(const PageRequest& request);
