/*
 * Writes a buffer to a file in binary mode and checks each stage where a failure can appear:
 * write, flush and close. On any failure it deletes the file and reports the first error together
 * with the path.
 */
#include "tools/animation/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace animation {

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  int failure = 0;
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    // When the library sets no errno, EIO is reported instead.
    failure = errno != 0 ? errno : EIO;
  }
  // A full disk may only show when the last buffered bytes go out.
  errno = 0;
  if (failure == 0 && (std::fflush(file) != 0 || std::ferror(file))) failure = errno != 0 ? errno : EIO;
  errno = 0;
  // fclose runs even after an earlier failure, so the handle is always released; only the first
  // failure is kept.
  if (std::fclose(file) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
  if (failure == 0) return true;
  // This removes the partly written file.
  std::remove(path.c_str());
  *error = "cannot write '" + path + "': " + std::strerror(failure);
  return false;
}

}  // namespace animation
