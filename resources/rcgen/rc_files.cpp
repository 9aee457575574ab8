#include "resources/rcgen/rc_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rcgen {

bool ReadWholeFile(const std::string& path, std::string* contents, std::string* why) {
  contents->clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *why = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file);
    if (contents->size() + n > kMaxInputFileBytes) {
      *why = "larger than " + std::to_string(kMaxInputFileBytes / (1024 * 1024)) + " MiB";
      ok = false;
      break;
    }
    contents->append(buffer, n);
    if (n < sizeof buffer) {
      // A folder opens, but reading it fails (EISDIR).
      if (std::ferror(file)) {
        *why = std::strerror(errno != 0 ? errno : EIO);
        ok = false;
      }
      break;
    }
  }
  std::fclose(file);
  if (!ok) contents->clear();
  return ok;
}

std::string ShowControls(const std::string& text) {
  std::string out;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}

}  // namespace rcgen
