// Windows-1252 and UTF-8: the window texts of the layer and what text
// drawing and window titles are given.
#include "platform/formats/code_page.h"

#include <gtest/gtest.h>

namespace layer {
namespace {

// Every byte reads as one character and goes back to itself.
TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Utf8FromAnsi(all);
  EXPECT_EQ(AnsiFromUtf8(utf8), all);
  EXPECT_EQ(Utf8FromAnsi(std::string(1, '\0')), std::string(1, '\0'));
}

TEST(CodePage, KnownCharacters) {
  struct Case {
    const char* ansi;
    const char* utf8;
  };
  const Case cases[] = {
      {"PAUSA - REST", "PAUSA - REST"},
      {"una \xF3rbita el\xEDptica", "una \xC3\xB3rbita el\xC3\xADptica"},  // ó, í
      {"\x80", "\xE2\x82\xAC"},                                          // euro sign
      {"\x93" "comillas" "\x94", "\xE2\x80\x9C" "comillas" "\xE2\x80\x9D"},
      {"\x9F", "\xC5\xB8"},   // Ÿ
      {"\x81", "\xC2\x81"},   // unassigned: the C1 control of the same value
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromAnsi(c.ansi), c.utf8) << c.ansi;
    EXPECT_EQ(AnsiFromUtf8(c.utf8), c.ansi) << c.utf8;
  }
}

// What the code page lacks becomes '?', one for each character or bad byte.
TEST(CodePage, CharactersOutsideTheCodePage) {
  EXPECT_EQ(AnsiFromUtf8("\xC4\x80"), "?");                 // U+0100
  EXPECT_EQ(AnsiFromUtf8("clave \xF0\x9D\x84\x9E."), "clave ?.");  // outside the basic plane
  EXPECT_EQ(AnsiFromUtf8("a\xC3"), "a?");                   // cut short
  EXPECT_EQ(AnsiFromUtf8("\xFF\xFE"), "??");
  EXPECT_EQ(AnsiFromUtf8("\xEF\xBF\xBD"), "?");             // U+FFFD itself
}

}  // namespace
}  // namespace layer
