// kelvane-draw-icon FILE: writes the program's icon (.ico) to FILE.
// The committed resources/kelvane.ico is this program's output; a test checks
// that the two agree.
#include <cstdio>
#include <vector>

#include "resources/icon/icon_art.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvane-draw-icon FILE.ico\n");
    return 2;
  }
  const std::vector<uint8_t> ico = icon::DrawKelvaneIco();
  if (ico.empty()) {
    std::fprintf(stderr, "kelvane-draw-icon: the 256-colour image needs more than 256 colours\n");
    return 1;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(ico.data(), 1, ico.size(), file) == ico.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "kelvane-draw-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
