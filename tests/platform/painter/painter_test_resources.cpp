// The painter tests' own resources: a dialog of labelled buttons.
#include "platform/resource_table.h"
#include "tests/platform/core/template_bytes.h"
#include "tests/platform/painter/painter_test_ids.h"

namespace {

using layer_test::DialogBytes;
using layer_test::DialogSpec;

const WORD kSpanish = MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN);

// Two pairs of equal buttons that differ in one thing each: the mnemonic
// mark, and being disabled.
DialogSpec Buttons() {
  DialogSpec d;
  d.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  d.x = 10;
  d.y = 10;
  d.cx = 130;
  d.cy = 50;
  d.caption = "BUTTONS";
  d.pointSize = 11;
  d.typeface = "Arial";
  const DWORD button = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
  d.controls = {
      {button, 10, 8, 50, 14, painter_test::kIdMarkedYes, 0x0080, "&Yes"},
      {button, 70, 8, 50, 14, painter_test::kIdPlainYes, 0x0080, "Yes"},
      {button | WS_DISABLED, 10, 28, 50, 14, painter_test::kIdDisabled, 0x0080, "OFF"},
      {button, 70, 28, 50, 14, painter_test::kIdEnabled, 0x0080, "OFF"},
  };
  return d;
}

const std::vector<uint8_t> kButtons = DialogBytes(Buttons());

}  // namespace

extern const ModuleResource kModuleResources[] = {
    {RT_DIALOG, "BUTTONS", kSpanish, kButtons.data(), kButtons.size()},
};
extern const size_t kModuleResourceCount = sizeof kModuleResources / sizeof kModuleResources[0];
