// The program's ANSI code page, Windows-1252, and UTF-8.
//
// The layer keeps window texts as the A functions give and return them: bytes
// of the ANSI code page. Dialog templates store UTF-16 (read here as UTF-8),
// and text drawing and window-manager titles want UTF-8; these convert
// between the two.
#pragma once

#include <string>

namespace layer {

// Every byte has a character: ASCII as itself, 0x80-0x9F the code page's
// punctuation and letters (0x80 is U+20AC), the five unassigned bytes (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) the C1 controls of the same value, as the platform
// maps them, and 0xA0-0xFF Latin-1.
std::string Utf8FromAnsi(const std::string& ansi);

// The inverse for the characters the code page has; any other character, and
// each malformed byte of the UTF-8, becomes '?', the platform's default
// character.
std::string AnsiFromUtf8(const std::string& utf8);

}  // namespace layer
