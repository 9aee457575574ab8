// The tools' messages are one line each, whatever the user typed.
#pragma once

#include <string>

namespace kelvane_tools {

// `text` with every control character shown escaped (\n, \r, \t, \e, \xNN)
// so that a message quoting a value or a path stays on one line.
std::string OneLine(const std::string& text);

}  // namespace kelvane_tools
