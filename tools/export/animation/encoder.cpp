/*
 * Chooses an animation format from the extension of a path's final name, compared without regard
 * to case.
 */
#include "tools/export/animation/encoder.h"

#include <cctype>

namespace animation {

namespace {

bool EndsWithIgnoringCase(const std::string& text, const std::string& ending) {
  if (text.size() < ending.size()) return false;
  const size_t at = text.size() - ending.size();
  for (size_t i = 0; i < ending.size(); ++i) {
    // Only text is lowered, so the ending passed in must already be lowercase.
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != ending[i]) return false;
  }
  return true;
}

}  // namespace

bool FormatForPath(const std::string& path, Format* format) {
  // The extension of the file's own name, not of a folder on the way.
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The size check demands at least one character before the dot. "a/b.GIF" gives kGif, a bare
  // ".gif" is rejected, and "x.gif/f" gives false.
  if (name.size() > 4 && EndsWithIgnoringCase(name, ".gif")) {
    *format = Format::kGif;
    return true;
  }
  if (name.size() > 5 && EndsWithIgnoringCase(name, ".webp")) {
    *format = Format::kWebp;
    return true;
  }
  return false;
}

}  // namespace animation
