// The resources of the core tests' executable: dialog templates and an icon
// of the tests' own, in the layout the resource compiler gives them.
#include "platform/resource_table.h"
#include "tests/platform/core/core_test_support.h"
#include "tests/platform/core/template_bytes.h"

namespace layer_test {

namespace {

const WORD kSpanish = MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN);  // 3082
const WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);       // 1033
const DWORD kPanelStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

DialogSpec TestPanel() {
  DialogSpec d;
  d.style = kPanelStyle;
  d.x = 150;
  d.y = 50;
  d.cx = 140;
  d.cy = 97;
  d.caption = "PANEL";
  d.pointSize = 11;
  d.typeface = "Arial";
  const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  d.controls = {
      {button | BS_DEFPUSHBUTTON, 10, 24, 116, 16, kIdOne, 0x0080, "ONE"},
      {button | BS_PUSHBUTTON, 10, 6, 115, 16, kIdTwo, 0x0080, "TWO"},
      {WS_CHILD | WS_VISIBLE | WS_BORDER | SS_SUNKEN | SS_ICON, 117, 75, 20, 20, 0xFFFF, 0x0082, "", kTestIconId},
      {WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 20, 22, 8, 10, kIdHiddenOverOne, 0x0080, "HIDDEN"},
      {button | WS_DISABLED, 60, 80, 40, 12, kIdDisabled, 0x0080, "OFF"},
      {WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 101, 82, 12, 10, kIdHiddenAlone, 0x0080, "GHOST"},
      {WS_CHILD | WS_VISIBLE | WS_BORDER | SS_SUNKEN | SS_LEFT, 1, 46, 136, 21, 0xFFFF, 0x0082, "Label"},
  };
  return d;
}

DialogSpec CaptionOnly(const char* caption, DWORD style) {
  DialogSpec d;
  d.style = style;
  d.x = 10;
  d.y = 20;
  d.cx = 40;
  d.cy = 30;
  d.caption = caption;
  d.pointSize = 11;
  d.typeface = "Arial";
  return d;
}

const std::vector<uint8_t> kTestPanel = DialogBytes(TestPanel());
const std::vector<uint8_t> kSpanishPanel = DialogBytes(CaptionOnly("SPANISH", kPanelStyle));
const std::vector<uint8_t> kEnglishPanel = DialogBytes(CaptionOnly("ENGLISH", kPanelStyle));
const std::vector<uint8_t> kAbsolutePanel =
    DialogBytes(CaptionOnly("ABSOLUTE", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_ABSALIGN));
const std::vector<uint8_t> kBrokenPanel(kTestPanel.begin(), kTestPanel.begin() + 30);
const std::vector<uint8_t> kIconImage = IconImageBytes(kTestIconSide, 0x2040C0);
const std::vector<uint8_t> kIconGroup = GroupIconBytes(kTestIconSide, kIconImage.size(), 70);

}  // namespace

}  // namespace layer_test

using namespace layer_test;

extern const ModuleResource kModuleResources[] = {
    {RT_DIALOG, "TESTPANEL", kSpanish, kTestPanel.data(), kTestPanel.size()},
    {RT_DIALOG, "LANGPANEL", kSpanish, kSpanishPanel.data(), kSpanishPanel.size()},
    {RT_DIALOG, "LANGPANEL", kEnglishUs, kEnglishPanel.data(), kEnglishPanel.size()},
    {RT_DIALOG, "ABSPANEL", kSpanish, kAbsolutePanel.data(), kAbsolutePanel.size()},
    {RT_DIALOG, "BROKEN", kSpanish, kBrokenPanel.data(), kBrokenPanel.size()},
    {RT_GROUP_ICON, MAKEINTRESOURCEA(kTestIconId), kSpanish, kIconGroup.data(), kIconGroup.size()},
    {RT_ICON, MAKEINTRESOURCEA(70), kSpanish, kIconImage.data(), kIconImage.size()},
};
extern const size_t kModuleResourceCount = sizeof kModuleResources / sizeof kModuleResources[0];
