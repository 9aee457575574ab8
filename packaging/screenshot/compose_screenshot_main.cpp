// kelvane-compose-screenshot MAIN.png PANEL.png OUT.png: puts the main
// window's picture and the control panel's side by side, top-aligned, on a
// plain background, as one picture of the program at work.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMargin = 24;                        // round the pictures and between them
constexpr uint8_t kBackground[3] = {0x4A, 0x52, 0x5E};  // a quiet desktop grey

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

bool ReadRgb(const char* path, Picture* picture) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) {
    std::fprintf(stderr, "kelvane-compose-screenshot: cannot read %s: %s\n", path, png.message);
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  picture->width = static_cast<int>(png.width);
  picture->height = static_cast<int>(png.height);
  picture->rgb.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, picture->rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "kelvane-compose-screenshot: cannot read %s: %s\n", path, png.message);
    return false;
  }
  return true;
}

void Paste(const Picture& from, int left, int top, Picture* onto) {
  for (int y = 0; y < from.height; ++y) {
    const uint8_t* row = &from.rgb[static_cast<size_t>(y) * static_cast<size_t>(from.width) * 3];
    uint8_t* at = &onto->rgb[(static_cast<size_t>(top + y) * static_cast<size_t>(onto->width) +
                              static_cast<size_t>(left)) * 3];
    std::memcpy(at, row, static_cast<size_t>(from.width) * 3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kelvane-compose-screenshot MAIN.png PANEL.png OUT.png\n");
    return 2;
  }
  Picture main, panel;
  if (!ReadRgb(argv[1], &main) || !ReadRgb(argv[2], &panel)) return 1;

  Picture out;
  out.width = kMargin + main.width + kMargin + panel.width + kMargin;
  out.height = kMargin + std::max(main.height, panel.height) + kMargin;
  out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  for (size_t i = 0; i < out.rgb.size(); i += 3) std::memcpy(&out.rgb[i], kBackground, 3);
  Paste(main, kMargin, kMargin, &out);
  Paste(panel, kMargin + main.width + kMargin, kMargin, &out);

  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(out.width);
  png.height = static_cast<png_uint_32>(out.height);
  png.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&png, argv[3], 0, out.rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "kelvane-compose-screenshot: cannot write %s: %s\n", argv[3], png.message);
    return 1;
  }
  return 0;
}
