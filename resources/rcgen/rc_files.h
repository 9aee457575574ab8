// Reading the files a resource script names, and showing script text in
// messages.
#pragma once

#include <string>

namespace rcgen {

// The largest script, header or icon file read; far above any real one, it
// keeps a name such as /dev/zero from reading without end.
constexpr size_t kMaxInputFileBytes = 16 * 1024 * 1024;

// The whole of a regular file. False (with the reason in *why, e.g. "Is a
// directory") for anything that cannot be read to its end, or is larger than
// kMaxInputFileBytes.
bool ReadWholeFile(const std::string& path, std::string* contents, std::string* why);

// `text` with control characters written as the script's own escapes (\n,
// \r, \t) or as \xNN: a message quoting a string or a path stays one line.
std::string ShowControls(const std::string& text);

}  // namespace rcgen
