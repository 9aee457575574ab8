// Fuzz target: the RT_ICON image decoder (a DIB with its AND mask).
//
// Every read must stay inside the input; a refusal must say why; an accepted
// image has a supported depth, sides of 1 to 1024 pixels and exactly width x
// height pixels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/formats/icon_image.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  layer::IconImage image;
  std::string error;
  if (!layer::DecodeIconImage(data, size, &image, &error)) {
    FuzzCheck(!error.empty(), "a refused image comes with a reason");
    FuzzCheck(image.argb.empty(), "a refused image has no pixels");
    return 0;
  }
  const int bits = image.bitsPerPixel;
  FuzzCheck(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32, "a supported depth");
  FuzzCheck(image.width >= 1 && image.width <= 1024 && image.height >= 1 && image.height <= 1024,
            "sides of 1 to 1024 pixels");
  FuzzCheck(image.argb.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
            "width x height pixels");
  return 0;
}
