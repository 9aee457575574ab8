#include "platform/formats/code_page.h"

#include "platform/formats/dialog_template.h"

namespace layer {

namespace {

// Bytes 0x80-0x9F of Windows-1252; the unassigned ones stand for themselves.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char16_t kReplacement = 0xFFFD;

char16_t CharacterOfByte(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

// The byte of a character, or 0 when the code page has none (NUL itself is
// handled by the caller).
unsigned char ByteOfCharacter(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

}  // namespace

std::string Utf8FromAnsi(const std::string& ansi) {
  std::u16string wide;
  wide.reserve(ansi.size());
  for (char c : ansi) wide.push_back(CharacterOfByte(static_cast<unsigned char>(c)));
  std::string out;
  Utf16ToUtf8(wide, &out);  // never fails: no surrogates
  return out;
}

std::string AnsiFromUtf8(const std::string& utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  std::string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A character outside the basic plane: one '?' for the pair.
      out.push_back('?');
      if (i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) ++i;
      continue;
    }
    const unsigned char byte = c == kReplacement ? 0 : ByteOfCharacter(c);
    out.push_back(byte != 0 || c == 0 ? static_cast<char>(byte) : '?');
  }
  return out;
}

}  // namespace layer
