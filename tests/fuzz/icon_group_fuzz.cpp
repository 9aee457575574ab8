// Fuzz target: icon directories, read both as an RT_GROUP_ICON payload and as
// an .ico file split the way the resource build splits it.
//
// The picker must choose an existing entry for every size and screen depth.
// An .ico file that splits must give a directory that parses back with one
// entry per image, consecutive ids and the images' own sizes; each image then
// goes through the image decoder as the program would load it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/formats/icon_image.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

void PickForEveryScreen(const std::vector<layer::GroupIconEntry>& entries) {
  for (int size : {0, 16, 32, 48, 256}) {
    for (int screenBits : {1, 4, 8, 15, 16, 24, 32}) {
      const int pick = layer::PickGroupIconEntry(entries, size, screenBits);
      if (entries.empty()) {
        FuzzCheck(pick == -1, "no entries: no pick");
      } else {
        FuzzCheck(pick >= 0 && static_cast<size_t>(pick) < entries.size(), "the pick is one of the entries");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<layer::GroupIconEntry> entries;
  std::string error;
  if (layer::ParseGroupIcon(data, size, &entries, &error)) {
    PickForEveryScreen(entries);
  } else {
    FuzzCheck(!error.empty(), "a refused directory comes with a reason");
  }

  constexpr WORD kFirstId = 1;
  std::vector<uint8_t> group;
  std::vector<std::vector<uint8_t>> images;
  if (!layer::SplitIcoFile(data, size, kFirstId, &group, &images, &error)) {
    FuzzCheck(!error.empty(), "a refused icon file comes with a reason");
    return 0;
  }
  FuzzCheck(layer::ParseGroupIcon(group.data(), group.size(), &entries, &error), "a split directory parses");
  FuzzCheck(entries.size() == images.size() && !images.empty(), "one directory entry per image");
  for (size_t i = 0; i < entries.size(); ++i) {
    FuzzCheck(entries[i].id == kFirstId + i, "image ids are consecutive");
    FuzzCheck(entries[i].bytesInRes == images[i].size(), "an entry gives its image's size");
  }
  PickForEveryScreen(entries);
  for (const std::vector<uint8_t>& image : images) {
    layer::IconImage decoded;
    if (layer::DecodeIconImage(image.data(), image.size(), &decoded, &error)) {
      FuzzCheck(decoded.argb.size() == static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height),
                "a decoded image has width x height pixels");
    }
  }
  return 0;
}
