// The demo's resources: its panel's dialog template and its icon.
#include "platform/resource_table.h"
#include "tests/platform/core/template_bytes.h"
#include "tests/platform/demo/demo_program.h"

namespace {

// All three resources below are registered under this one language id.
const WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);

// The three buttons stack 18 units apart (y 8, 26, 44), and the icon and label share the bottom
// row, with the label placed beside the 20-unit icon.
layer_test::DialogSpec Panel() {
  layer_test::DialogSpec d;
  d.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  d.x = 190;
  d.y = 10;
  d.cx = 90;
  d.cy = 88;
  d.caption = "Panel";
  d.pointSize = 8;
  d.typeface = "Arial";
  d.controls = {
      {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 8, 8, 74, 14, kDemoPause, 0x0080, "Pause"},
      {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 26, 74, 14, kDemoRestart, 0x0080, "Restart"},
      {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 8, 44, 74, 14, kDemoRestoreLater, 0x0080, "Restore later"},
      {WS_CHILD | WS_VISIBLE | SS_ICON, 8, 64, 20, 20, 0xFFFF, 0x0082, "", kDemoIcon},
      {WS_CHILD | WS_VISIBLE | SS_LEFT, 34, 68, 50, 10, 0xFFFF, 0x0082, "Esc quits"},
  };
  return d;
}

// These vectors are defined before kModuleResources, so within this file they are filled first;
// the table keeps only their data() pointers and sizes.
const std::vector<uint8_t> kPanel = layer_test::DialogBytes(Panel());
const std::vector<uint8_t> kIconImage = layer_test::IconImageBytes(32, 0xE0A020);
// The final 11 is the RT_ICON id that the group points at, matching the third table entry, and the
// image size is passed alongside it.
const std::vector<uint8_t> kIconGroup = layer_test::GroupIconBytes(32, kIconImage.size(), 11);

}  // namespace

extern const ModuleResource kModuleResources[] = {
    {RT_DIALOG, "DEMOPANEL", kEnglish, kPanel.data(), kPanel.size()},
    {RT_GROUP_ICON, MAKEINTRESOURCEA(kDemoIcon), kEnglish, kIconGroup.data(), kIconGroup.size()},
    {RT_ICON, MAKEINTRESOURCEA(11), kEnglish, kIconImage.data(), kIconImage.size()},
};
// The count is derived from the array, so adding a resource entry needs no other change.
extern const size_t kModuleResourceCount = sizeof kModuleResources / sizeof kModuleResources[0];
