// Fuzz target: the binary dialog template decoder.
//
// Any input is parsed with every read bounds-checked; a refusal must say why.
// An accepted template must store again (EncodeDialogTemplate) and read back
// to the same template, and its stored form must be a fixed point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/formats/dialog_template.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool SameName(const layer::TemplateName& a, const layer::TemplateName& b) {
  return a.isOrdinal == b.isOrdinal && a.ordinal == b.ordinal && a.text == b.text;
}

bool SameItem(const layer::DialogItemTemplate& a, const layer::DialogItemTemplate& b) {
  return a.style == b.style && a.exStyle == b.exStyle && a.x == b.x && a.y == b.y && a.cx == b.cx &&
         a.cy == b.cy && a.id == b.id && SameName(a.windowClass, b.windowClass) && SameName(a.title, b.title) &&
         a.creationData == b.creationData;
}

bool SameTemplate(const layer::DialogTemplate& a, const layer::DialogTemplate& b) {
  if (a.style != b.style || a.exStyle != b.exStyle || a.x != b.x || a.y != b.y || a.cx != b.cx || a.cy != b.cy ||
      !SameName(a.menu, b.menu) || !SameName(a.windowClass, b.windowClass) || a.caption != b.caption ||
      a.pointSize != b.pointSize || a.typeface != b.typeface || a.items.size() != b.items.size()) {
    return false;
  }
  for (size_t i = 0; i < a.items.size(); ++i) {
    if (!SameItem(a.items[i], b.items[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  layer::DialogTemplate dialog;
  std::string error;
  if (!layer::ParseDialogTemplate(data, size, &dialog, &error)) {
    FuzzCheck(!error.empty(), "a refused template comes with a reason");
    return 0;
  }
  const std::vector<uint8_t> stored = layer::EncodeDialogTemplate(dialog);
  FuzzCheck(!stored.empty(), "an accepted template can be stored");

  layer::DialogTemplate again;
  FuzzCheck(layer::ParseDialogTemplate(stored.data(), stored.size(), &again, &error),
            "a stored template reads back");
  FuzzCheck(SameTemplate(dialog, again), "a stored template reads back unchanged");
  FuzzCheck(layer::EncodeDialogTemplate(again) == stored, "storing is a fixed point");
  return 0;
}
