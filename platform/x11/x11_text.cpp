// Windows-1252 to UTF-8 and Latin-1.
#include "platform/x11/x11_text.h"

#include <cstdint>

namespace x11 {

namespace {

// Code points of Windows-1252's 0x80-0x9F; 0 where the code page has none.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one, two or three bytes. Every value AnsiToUtf8 passes is at most 0xFFFD, so the
// four-byte form is never needed.
void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // For example, 0xE9 becomes 0xC3 0xA9.
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // For example, 0x20AC (the euro sign) becomes 0xE2 0x82 0xAC.
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
  std::string out;
  // Allows about one extra byte per four input bytes. Longer output only makes the string grow.
  out.reserve(ansi.size() + ansi.size() / 4);
  for (unsigned char byte : ansi) {
    uint32_t c = byte;
    // Only 0x80-0x9F differ from Latin-1. The five unassigned bytes become U+FFFD.
    if (byte >= 0x80 && byte < 0xA0) c = kHighControls[byte - 0x80] != 0 ? kHighControls[byte - 0x80] : 0xFFFD;
    AppendUtf8(c, &out);
  }
  return out;
}

std::string AnsiToLatin1(const std::string& ansi) {
  std::string out = ansi;
  for (char& c : out) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Bytes from 0xA0 up are the same in both encodings and stay as they are.
    if (byte >= 0x80 && byte < 0xA0) c = '?';
  }
  return out;
}

}  // namespace x11
