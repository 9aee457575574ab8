// The process entry of the program on our own layer: answers --help and
// --version (the program itself takes no arguments), installs the back-end
// of this executable's home and calls the program's WinMain as the platform's
// start-up does, with the module's instance, no previous instance, an empty
// command line and SW_SHOWDEFAULT; its result is the exit status.
#include "platform/backend.h"
#include "platform/entry/command_line.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  if (const int status = AnswerCommandLine(argc, argv); status >= 0) return status;
  // A back-end that cannot start (no display) has said why in one line.
  std::unique_ptr<layer::Backend> backend = layer::CreatePlatformBackend();
  if (backend == nullptr) return 1;
  layer::InstallBackend(std::move(backend));
  static char commandLine[1] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
