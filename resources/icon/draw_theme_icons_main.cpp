// kelvane-draw-theme-icons DIR: writes the program's icon for an icon theme,
// in the theme's folder layout under DIR: DIR/SxS/apps/kelvane.png for each
// size S the theme's menus and launchers ask for, and
// DIR/scalable/apps/kelvane.svg. All of them are drawn from the same artwork
// as the .ico.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "resources/icon/icon_art.h"
#include "resources/icon/icon_svg.h"
#include "resources/icon/rgba_png.h"

namespace {

const int kThemeSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Creates `path` and its missing parents.
bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "kelvane-draw-theme-icons: cannot create %s: %s\n", folder.c_str(), std::strerror(errno));
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

bool WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "kelvane-draw-theme-icons: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "kelvane-draw-theme-icons: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvane-draw-theme-icons DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  for (int side : kThemeSizes) {
    const std::string folder = root + "/" + std::to_string(side) + "x" + std::to_string(side) + "/apps";
    std::string error;
    if (!MakeFolders(folder)) return 1;
    if (!icon::WriteRgbaPng(folder + "/kelvane.png", icon::DrawIconRgba(side), &error)) {
      std::fprintf(stderr, "kelvane-draw-theme-icons: %s\n", error.c_str());
      return 1;
    }
  }
  const std::string scalable = root + "/scalable/apps";
  if (!MakeFolders(scalable) || !WriteText(scalable + "/kelvane.svg", icon::DrawIconSvg())) return 1;
  return 0;
}
