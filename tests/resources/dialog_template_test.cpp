// The control panel's template as the program links it: parsed back, it must
// be exactly the panel described by the table below (written out here
// independently of the script), and its first bytes must be the standard
// template layout, checked byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/formats/dialog_template.h"
#include "resources/resource_ids.h"
#include "tests/resources/resources_test_support.h"

namespace {

using resources_test::FindResource;
using resources_test::kSpanishModern;

// Control classes by name, as the resource compiler stores a CONTROL's class.
const char kButton[] = "BUTTON";
const char kStatic[] = "STATIC";
constexpr WORD kNoId = 0xFFFF;
const char kCredit[] = "Kelvane: una órbita elíptica, sus dos focos y la directriz";
const char kLegend[] = "Numbers are :distances , excentricity * 10E04, sum of distances, and steps";

struct ExpectedControl {
  WORD id;
  const char* className;
  const char* text;    // null: the title is the icon's number
  DWORD style;
  short x, y, cx, cy;
};

const ExpectedControl kControls[] = {
    {1, kButton, "REDRAW", 0x50010001, 10, 24, 116, 16},
    {1047, kButton, "PAUSA - REST", 0x50010000, 10, 6, 115, 16},
    {kNoId, kStatic, nullptr, 0x50801003, 117, 75, 20, 20},
    {1048, kButton, "zoom +", 0x40010000, 20, 22, 8, 10},
    {1049, kButton, "zoom -", 0x40010000, 4, 23, 9, 10},
    {1050, kButton, "trasla +", 0x40010000, 6, 22, 8, 12},
    {1051, kButton, "trasla -", 0x40010000, 10, 21, 8, 13},
    {kNoId, kStatic, kCredit, 0x50821000, 1, 72, 112, 22},
    {kNoId, kStatic, kLegend, 0x50821000, 1, 46, 136, 21},
};

const ModuleResource* PanelTemplate() { return FindResource(RT_DIALOG, "COLORSCRDLG3", kSpanishModern); }

TEST(PanelTemplate, IsStoredUnderTheUpperCaseNameInSpanish) {
  const ModuleResource* panel = PanelTemplate();
  ASSERT_NE(panel, nullptr) << "no RT_DIALOG \"COLORSCRDLG3\" in language 3082";
  EXPECT_GT(panel->size, 0u);
}

TEST(PanelTemplate, HeaderIsThePanels) {
  const ModuleResource* panel = PanelTemplate();
  ASSERT_NE(panel, nullptr);
  layer::DialogTemplate dialog;
  std::string error;
  ASSERT_TRUE(layer::ParseDialogTemplate(panel->data, panel->size, &dialog, &error)) << error;
  EXPECT_EQ(dialog.style, 0x90C800C0u);
  EXPECT_EQ(dialog.exStyle, 0u);
  EXPECT_EQ(dialog.x, 150);
  EXPECT_EQ(dialog.y, 50);
  EXPECT_EQ(dialog.cx, 140);
  EXPECT_EQ(dialog.cy, 97);
  EXPECT_FALSE(dialog.menu.isOrdinal);
  EXPECT_EQ(dialog.menu.text, "");
  EXPECT_FALSE(dialog.windowClass.isOrdinal);
  EXPECT_EQ(dialog.windowClass.text, "");
  EXPECT_EQ(dialog.caption, "CONTROLES");
  EXPECT_EQ(dialog.pointSize, 11);
  EXPECT_EQ(dialog.typeface, "Arial");
  EXPECT_EQ(dialog.items.size(), sizeof kControls / sizeof kControls[0]);
}

TEST(PanelTemplate, ControlsAreThePanelsInOrder) {
  const ModuleResource* panel = PanelTemplate();
  ASSERT_NE(panel, nullptr);
  layer::DialogTemplate dialog;
  std::string error;
  ASSERT_TRUE(layer::ParseDialogTemplate(panel->data, panel->size, &dialog, &error)) << error;
  ASSERT_EQ(dialog.items.size(), sizeof kControls / sizeof kControls[0]);
  for (size_t i = 0; i < dialog.items.size(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i));
    const layer::DialogItemTemplate& item = dialog.items[i];
    const ExpectedControl& want = kControls[i];
    EXPECT_EQ(item.id, want.id);
    EXPECT_FALSE(item.windowClass.isOrdinal);
    EXPECT_EQ(item.windowClass.text, want.className);
    if (want.text == nullptr) {
      EXPECT_TRUE(item.title.isOrdinal);
      EXPECT_EQ(item.title.ordinal, 32512);
    } else {
      EXPECT_FALSE(item.title.isOrdinal);
      EXPECT_EQ(item.title.text, want.text);
    }
    EXPECT_EQ(item.style, want.style) << std::hex << item.style;
    EXPECT_EQ(item.exStyle, 0u);
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
    EXPECT_TRUE(item.creationData.empty());
  }
}

TEST(PanelTemplate, IdsMatchTheProgramsNames) {
  // The names the program switches on must be the ids in the template.
  EXPECT_EQ(IDC_REDRAW, kControls[0].id);
  EXPECT_EQ(IDC_PAUSE, kControls[1].id);
  EXPECT_EQ(IDI_KELVANE, 32512);
  EXPECT_EQ(IDC_ZOOM_IN, kControls[3].id);
  EXPECT_EQ(IDC_ZOOM_OUT, kControls[4].id);
  EXPECT_EQ(IDC_PAN_MORE, kControls[5].id);
  EXPECT_EQ(IDC_PAN_LESS, kControls[6].id);
  EXPECT_EQ(static_cast<WORD>(IDC_STATIC), kNoId);
}

// The header and the first control, byte for byte: a standard template
// (no extended signature), UTF-16 strings, and the next control starting on a
// DWORD boundary.
TEST(PanelTemplate, BytesHaveTheStandardLayout) {
  const ModuleResource* panel = PanelTemplate();
  ASSERT_NE(panel, nullptr);
  const std::vector<uint8_t> expected = {
      0xC0, 0x00, 0xC8, 0x90,  // style
      0, 0, 0, 0,              // extended style
      9, 0,                    // controls
      150, 0, 50, 0, 140, 0, 97, 0,
      0, 0,  // no menu
      0, 0,  // the default dialog class
      'C', 0, 'O', 0, 'N', 0, 'T', 0, 'R', 0, 'O', 0, 'L', 0, 'E', 0, 'S', 0, 0, 0,
      11, 0,  // point size
      'A', 0, 'r', 0, 'i', 0, 'a', 0, 'l', 0, 0, 0,
      // offset 56: "REDRAW"
      0x01, 0x00, 0x01, 0x50,  // style
      0, 0, 0, 0,              // extended style
      10, 0, 24, 0, 116, 0, 16, 0,
      1, 0,                    // id
      'B', 0, 'U', 0, 'T', 0, 'T', 0, 'O', 0, 'N', 0, 0, 0,  // class
      'R', 0, 'E', 0, 'D', 0, 'R', 0, 'A', 0, 'W', 0, 0, 0,
      0, 0,                    // no creation data, and offset 104 needs no padding
      0x00, 0x00, 0x01, 0x50,  // "PAUSA - REST": style
  };
  ASSERT_GE(panel->size, expected.size());
  EXPECT_EQ(std::vector<uint8_t>(panel->data, panel->data + expected.size()), expected);
}

TEST(PanelTemplate, IconStaticNamesTheIconByNumberAndCreditIsUtf16) {
  const ModuleResource* panel = PanelTemplate();
  ASSERT_NE(panel, nullptr);
  const std::vector<uint8_t> bytes(panel->data, panel->data + panel->size);
  auto contains = [&](const std::vector<uint8_t>& needle) {
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
  };
  // id 0xFFFF, class "STATIC", title 0xFFFF + 32512 (0x7F00).
  EXPECT_TRUE(contains({0xFF, 0xFF, 'S', 0, 'T', 0, 'A', 0, 'T', 0, 'I', 0, 'C', 0, 0, 0, 0xFF, 0xFF, 0x00, 0x7F}));
  // "órbita": U+00F3 is one UTF-16 unit.
  EXPECT_TRUE(contains({0xF3, 0x00, 'r', 0, 'b', 0, 'i', 0, 't', 0, 'a', 0}));
}

}  // namespace
