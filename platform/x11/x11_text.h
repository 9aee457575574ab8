// The layer's text (the program's ANSI code page, Windows-1252) in the
// encodings X properties take.
#pragma once

#include <string>

namespace x11 {

std::string AnsiToUtf8(const std::string& ansi);
// Latin-1 (the STRING type): Windows-1252's extra letters in 0x80-0x9F have
// no Latin-1 code and become '?'.
std::string AnsiToLatin1(const std::string& ansi);

}  // namespace x11
