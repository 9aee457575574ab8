// The demo program as an executable of its own on the X11 back-end: the
// layer's start-up, then the demo's WinMain.
#include "platform/backend.h"
#include "platform/win32.h"

int main() {
  std::unique_ptr<layer::Backend> backend = layer::CreatePlatformBackend();
  if (backend == nullptr) return 1;  // no display: said in one line
  layer::InstallBackend(std::move(backend));
  static char commandLine[1] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
