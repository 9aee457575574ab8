#include "platform/formats/dialog_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layer {
namespace {

TemplateName Ordinal(WORD value) {
  TemplateName name;
  name.isOrdinal = true;
  name.ordinal = value;
  return name;
}

TemplateName Text(const std::string& text) {
  TemplateName name;
  name.text = text;
  return name;
}

DialogItemTemplate Item(WORD id, WORD classOrdinal, TemplateName title, DWORD style, short x, short y, short cx,
                        short cy) {
  DialogItemTemplate item;
  item.id = id;
  item.windowClass = Ordinal(classOrdinal);
  item.title = title;
  item.style = style;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  return item;
}

// A template shaped like the control panel's, with non-ASCII text.
DialogTemplate PanelLikeTemplate() {
  DialogTemplate d;
  d.style = 0x90C800C0;
  d.x = 150, d.y = 50, d.cx = 140, d.cy = 97;
  d.caption = "CONTROLES";
  d.pointSize = 11;
  d.typeface = "Arial";
  d.items = {
      Item(1, kClassOrdinalButton, Text("REDRAW"), 0x50010001, 10, 24, 116, 16),
      Item(1047, kClassOrdinalButton, Text("PAUSA - REST"), 0x50010000, 10, 6, 115, 16),
      Item(0xFFFF, kClassOrdinalStatic, Ordinal(32512), 0x50801003, 117, 75, 20, 20),
      Item(1048, kClassOrdinalButton, Text("zoom +"), 0x40010000, 20, 22, 8, 10),
      Item(1049, kClassOrdinalButton, Text("zoom -"), 0x40010000, 4, 23, 9, 10),
      Item(1050, kClassOrdinalButton, Text("trasla +"), 0x40010000, 6, 22, 8, 12),
      Item(1051, kClassOrdinalButton, Text("trasla -"), 0x40010000, 10, 21, 8, 13),
      Item(0xFFFF, kClassOrdinalStatic, Text("Órbita elíptica: año, niño, pingüino"), 0x50821000, 1, 72, 112, 22),
      Item(0xFFFF, kClassOrdinalStatic,
           Text("Numbers are :distances , excentricity * 10E04, sum of distances, and steps"), 0x50821000, 1, 46,
           136, 21),
  };
  return d;
}

void ExpectNamesEqual(const TemplateName& a, const TemplateName& b, const std::string& where) {
  EXPECT_EQ(a.isOrdinal, b.isOrdinal) << where;
  if (a.isOrdinal) {
    EXPECT_EQ(a.ordinal, b.ordinal) << where;
  }
  else EXPECT_EQ(a.text, b.text) << where;
}

void ExpectTemplatesEqual(const DialogTemplate& a, const DialogTemplate& b) {
  EXPECT_EQ(a.style, b.style);
  EXPECT_EQ(a.exStyle, b.exStyle);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.cx, b.cx);
  EXPECT_EQ(a.cy, b.cy);
  ExpectNamesEqual(a.menu, b.menu, "menu");
  ExpectNamesEqual(a.windowClass, b.windowClass, "class");
  EXPECT_EQ(a.caption, b.caption);
  EXPECT_EQ(a.pointSize, b.pointSize);
  EXPECT_EQ(a.typeface, b.typeface);
  ASSERT_EQ(a.items.size(), b.items.size());
  for (size_t i = 0; i < a.items.size(); ++i) {
    const std::string where = "item " + std::to_string(i);
    const DialogItemTemplate &p = a.items[i], &q = b.items[i];
    EXPECT_EQ(p.style, q.style) << where;
    EXPECT_EQ(p.exStyle, q.exStyle) << where;
    EXPECT_EQ(p.x, q.x) << where;
    EXPECT_EQ(p.y, q.y) << where;
    EXPECT_EQ(p.cx, q.cx) << where;
    EXPECT_EQ(p.cy, q.cy) << where;
    EXPECT_EQ(p.id, q.id) << where;
    ExpectNamesEqual(p.windowClass, q.windowClass, where + " class");
    ExpectNamesEqual(p.title, q.title, where + " title");
    EXPECT_EQ(p.creationData, q.creationData) << where;
  }
}

// Parses from an exactly sized heap copy, so that a read past the end is
// caught by the address sanitizer.
bool ParseCopy(const std::vector<uint8_t>& bytes, size_t size, DialogTemplate* out, std::string* error) {
  std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<long>(size));
  return ParseDialogTemplate(copy.empty() ? nullptr : copy.data(), copy.size(), out, error);
}

TEST(DialogTemplate, RoundTripsTemplatesOfEveryShape) {
  DialogTemplate panel = PanelLikeTemplate();

  DialogTemplate named = PanelLikeTemplate();  // names instead of ordinals, a menu, creation data
  named.menu = Text("MENÚ");
  named.windowClass = Text("MiClase");
  named.exStyle = 0x00000100;
  named.items[0].windowClass = Text("Botón");
  named.items[0].creationData = {1, 2, 3};  // odd length: the next item needs padding
  named.items[1].creationData = {9, 8, 7, 6};
  named.items[1].title = Text("𝄞 clave de sol");  // outside the basic plane: a surrogate pair

  DialogTemplate noFont = PanelLikeTemplate();  // without DS_SETFONT the font is not stored
  noFont.style &= ~static_cast<DWORD>(DS_SETFONT);
  noFont.pointSize = 0;
  noFont.typeface.clear();
  noFont.menu = Ordinal(7);

  DialogTemplate empty;  // no items, no caption
  empty.style = WS_POPUP;
  empty.x = -5, empty.y = -32768, empty.cx = 32767, empty.cy = 0;

  for (const DialogTemplate* original : {&panel, &named, &noFont, &empty}) {
    std::vector<uint8_t> bytes = EncodeDialogTemplate(*original);
    DialogTemplate parsed;
    std::string error;
    ASSERT_TRUE(ParseCopy(bytes, bytes.size(), &parsed, &error)) << error;
    ExpectTemplatesEqual(parsed, *original);
    EXPECT_EQ(EncodeDialogTemplate(parsed), bytes);
  }
}

// A small template written out byte by byte from the documented layout, so
// that the parser and the encoder cannot share a mistake.
const std::vector<uint8_t> kFixture = {
    // header: style WS_POPUP | WS_CAPTION | DS_SETFONT, exStyle 0x00020000,
    // 2 items, x 3, y -4, cx 200, cy 100
    0x40, 0x00, 0xC0, 0x80, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFC, 0xFF, 0xC8, 0x00, 0x64, 0x00,
    // menu: ordinal 5                        (offset 18)
    0xFF, 0xFF, 0x05, 0x00,
    // class: none                            (22)
    0x00, 0x00,
    // caption "Año"                          (24)
    'A', 0x00, 0xF1, 0x00, 'o', 0x00, 0x00, 0x00,
    // point size 8, typeface "Arial"         (32)
    0x08, 0x00, 'A', 0x00, 'r', 0x00, 'i', 0x00, 'a', 0x00, 'l', 0x00, 0x00, 0x00,
    // item 1 at 46, padded to 48: style 0x50010001, exStyle 0, x 10, y 20, cx 30, cy 12, id 1
    0x00, 0x00,
    0x01, 0x00, 0x01, 0x50, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x0C, 0x00, 0x01, 0x00,
    // class: ordinal 0x0080 (button); title "OK"; no creation data
    0xFF, 0xFF, 0x80, 0x00, 'O', 0x00, 'K', 0x00, 0x00, 0x00, 0x00, 0x00,
    // item 2 at 78, padded to 80: style 0x50000003, exStyle 0, x 1, y 2, cx 3, cy 4, id 0xFFFF
    0x00, 0x00,
    0x03, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xFF, 0xFF,
    // class: "Ñu"; title: ordinal 32512; creation data: 3 bytes
    0xD1, 0x00, 'u', 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x7F, 0x03, 0x00, 0xAA, 0xBB, 0xCC,
};

TEST(DialogTemplate, ReadsAHandWrittenTemplateFieldByField) {
  DialogTemplate d;
  std::string error;
  ASSERT_TRUE(ParseCopy(kFixture, kFixture.size(), &d, &error)) << error;
  EXPECT_EQ(d.style, 0x80C00040u);
  EXPECT_EQ(d.exStyle, 0x00020000u);
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, -4);
  EXPECT_EQ(d.cx, 200);
  EXPECT_EQ(d.cy, 100);
  EXPECT_TRUE(d.menu.isOrdinal);
  EXPECT_EQ(d.menu.ordinal, 5);
  EXPECT_FALSE(d.windowClass.isOrdinal);
  EXPECT_EQ(d.windowClass.text, "");
  EXPECT_EQ(d.caption, "A\xC3\xB1o");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.typeface, "Arial");
  ASSERT_EQ(d.items.size(), 2u);

  const DialogItemTemplate& ok = d.items[0];
  EXPECT_EQ(ok.style, 0x50010001u);
  EXPECT_EQ(ok.exStyle, 0u);
  EXPECT_EQ(ok.x, 10);
  EXPECT_EQ(ok.y, 20);
  EXPECT_EQ(ok.cx, 30);
  EXPECT_EQ(ok.cy, 12);
  EXPECT_EQ(ok.id, 1);
  EXPECT_TRUE(ok.windowClass.isOrdinal);
  EXPECT_EQ(ok.windowClass.ordinal, kClassOrdinalButton);
  EXPECT_FALSE(ok.title.isOrdinal);
  EXPECT_EQ(ok.title.text, "OK");
  EXPECT_TRUE(ok.creationData.empty());

  const DialogItemTemplate& icon = d.items[1];
  EXPECT_EQ(icon.style, 0x50000003u);
  EXPECT_EQ(icon.x, 1);
  EXPECT_EQ(icon.y, 2);
  EXPECT_EQ(icon.cx, 3);
  EXPECT_EQ(icon.cy, 4);
  EXPECT_EQ(icon.id, 0xFFFF);
  EXPECT_FALSE(icon.windowClass.isOrdinal);
  EXPECT_EQ(icon.windowClass.text, "\xC3\x91u");
  EXPECT_TRUE(icon.title.isOrdinal);
  EXPECT_EQ(icon.title.ordinal, 32512);
  EXPECT_EQ(icon.creationData, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));

  EXPECT_EQ(EncodeDialogTemplate(d), kFixture);
}

TEST(DialogTemplate, RejectsEveryTruncation) {
  const std::vector<uint8_t> panel = EncodeDialogTemplate(PanelLikeTemplate());
  for (const std::vector<uint8_t>* bytes : {&kFixture, &panel}) {
    for (size_t size = 0; size < bytes->size(); ++size) {
      DialogTemplate d;
      std::string error;
      EXPECT_FALSE(ParseCopy(*bytes, size, &d, &error)) << "accepted " << size << " of " << bytes->size() << " bytes";
      EXPECT_FALSE(error.empty()) << size;
    }
  }
}

TEST(DialogTemplate, RejectsMalformedTemplates) {
  struct Case {
    const char* what;
    size_t offset;  // where to patch the fixture
    std::vector<uint8_t> patch;
  };
  const Case cases[] = {
      {"extended template signature", 0, {0x01, 0x00, 0xFF, 0xFF}},
      {"more items than present", 8, {0x03, 0x00}},
      {"count far beyond the data", 8, {0xFF, 0xFF}},
      {"unpaired high surrogate in the caption", 26, {0x00, 0xD8}},
      {"lone low surrogate in a control's title", 72, {0x00, 0xDC}},
      {"creation data longer than the rest", 108, {0x04, 0x00}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = kFixture;
    std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<long>(c.offset));
    DialogTemplate d;
    std::string error;
    EXPECT_FALSE(ParseCopy(bytes, bytes.size(), &d, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::string error;
  DialogTemplate d;
  EXPECT_FALSE(ParseDialogTemplate(nullptr, 0, &d, &error));
}

TEST(DialogTemplate, EncodesWhatItCanStoreOnly) {
  DialogTemplate tooMuchData = PanelLikeTemplate();
  tooMuchData.items[2].creationData.assign(65536, 0);
  EXPECT_TRUE(EncodeDialogTemplate(tooMuchData).empty());

  // Text is stored up to its first NUL; a name starting with U+FFFF would
  // read back as an ordinal, so it is stored as U+FFFD.
  DialogTemplate odd = PanelLikeTemplate();
  odd.caption = std::string("CON\0TROLES", 10);
  odd.items[0].windowClass = Text("\xEF\xBF\xBF" "X");
  DialogTemplate parsed;
  std::string error;
  std::vector<uint8_t> bytes = EncodeDialogTemplate(odd);
  ASSERT_TRUE(ParseCopy(bytes, bytes.size(), &parsed, &error)) << error;
  EXPECT_EQ(parsed.caption, "CON");
  EXPECT_FALSE(parsed.items[0].windowClass.isOrdinal);
  EXPECT_EQ(parsed.items[0].windowClass.text, "\xEF\xBF\xBD" "X");
}

TEST(DialogTemplate, ConvertsUtf8AndUtf16BothWays) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"CONTROLES", u"CONTROLES"},
      {"\xC3\xB3rbita el\xC3\xADptica", u"\u00F3rbita el\u00EDptica"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9D\x84\x9E", u"\xD834\xDD1E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    std::string back;
    ASSERT_TRUE(Utf16ToUtf8(c.utf16, &back));
    EXPECT_EQ(back, c.utf8);
  }
  // Malformed UTF-8 becomes U+FFFD (a bad lead byte, an overlong form, a cut sequence, an encoded surrogate).
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("x\xE2\x82"), u"x\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  std::string out;
  EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(0xD800)), &out));
  EXPECT_FALSE(Utf16ToUtf8(u"a" + std::u16string(1, static_cast<char16_t>(0xDC00)), &out));
}

}  // namespace
}  // namespace layer

namespace layer {
namespace {

// Seeded random corruption of a valid template: the parser must never read
// past its input (the sanitizer build checks that), and whatever it accepts
// must encode to bytes that parse back to the same template.
TEST(DialogTemplate, SurvivesCorruptedInput) {
  const std::vector<uint8_t> panel = EncodeDialogTemplate(PanelLikeTemplate());
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::vector<uint8_t>& source = round % 2 ? panel : kFixture;
    std::vector<uint8_t> bytes(source.begin(), source.begin() + static_cast<long>(next() % (source.size() + 1)));
    for (int flips = 1 + next() % 4; flips > 0 && !bytes.empty(); --flips)
      bytes[next() % bytes.size()] = static_cast<uint8_t>(next() % 4 == 0 ? 0xFF : next());
    DialogTemplate parsed;
    std::string error;
    if (!ParseCopy(bytes, bytes.size(), &parsed, &error)) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    ++accepted;
    std::vector<uint8_t> again = EncodeDialogTemplate(parsed);
    DialogTemplate reparsed;
    ASSERT_TRUE(ParseCopy(again, again.size(), &reparsed, &error)) << round << ": " << error;
    ExpectTemplatesEqual(reparsed, parsed);
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace layer
