#include "render/fatal_error.h"

#include <cstdlib>

void ExitWithError(HWND owner, const char* text) {
  MessageBoxA(owner, text, "Error", MB_OK | MB_ICONERROR);
  // The normal exit, so that exit handlers run.
  std::exit(1);
}
