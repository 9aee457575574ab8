#include "tools/export/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/export/export.h"

int CheckOutputTarget(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return ReportValueError("cannot write '" + path + "': '" + folder + "' is not a folder");
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return ReportValueError("cannot write into folder '" + folder + "': " + std::strerror(errno));
  }
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return ReportValueError("'" + path + "' is a folder");
  return kExitOk;
}
