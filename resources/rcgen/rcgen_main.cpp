// kelvane-rcgen SCRIPT.rc OUTPUT.cpp
//
// Reads the resource script (and the header and icon it names) and writes
// the resource table of the Linux build: the same dialog template and icon
// bytes that the resource compiler stores in the Windows executable.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "resources/rcgen/rc_build.h"
#include "resources/rcgen/rc_script.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvane-rcgen SCRIPT.rc OUTPUT.cpp\n");
    return 2;
  }
  const std::string scriptPath = argv[1], outputPath = argv[2];
  rcgen::Script script;
  std::vector<rcgen::BuiltResource> resources;
  std::string error;
  if (!rcgen::ReadScriptFile(scriptPath, &script, &error) || !rcgen::BuildResources(script, &resources, &error)) {
    std::fprintf(stderr, "kelvane-rcgen: %s\n", error.c_str());
    return 1;
  }
  const size_t slash = scriptPath.find_last_of('/');
  const std::string source = rcgen::EmitResourceTable(
      resources, slash == std::string::npos ? scriptPath : scriptPath.substr(slash + 1));

  // Written beside the target and renamed over it, so an interrupted build
  // never leaves half a table behind.
  const std::string temporary = outputPath + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) {
      std::fprintf(stderr, "kelvane-rcgen: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), outputPath.c_str()) != 0) {
    std::perror(outputPath.c_str());
    return 1;
  }
  return 0;
}
