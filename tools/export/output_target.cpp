/*
 * Checks the one output file that a command writes whole, before the run starts, and then writes
 * it through OutputFile, so that it appears only when complete. PrepareOutputTarget is called
 * first and sets the interrupt report to say the file was not written. Commit switches that report
 * to "written" in the same held step as the rename, so the line an interrupt prints matches the
 * folder.
 */
#include "tools/export/output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/export/export.h"
#include "tools/export/interrupt.h"
#include "tools/export/output_file.h"

namespace kelvane_export {

int PrepareOutputTarget(const std::string& path) {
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
  interrupt::SetReport("kelvane-export: interrupted: " + path + " was not written");
  return kExitOk;
}

int WriteOutputTarget(const std::string& path, const void* data, size_t size) {
  std::string error;
  // Under its final name only complete (an interrupt removes the rest).
  OutputFile output(path);
  if (!output.Open(&error) || std::fwrite(data, 1, size, output.file()) != size ||
      !output.Commit(&error, "kelvane-export: interrupted: " + path + " written")) {
    // Open and Commit fill `error` themselves. Only a short fwrite leaves it empty, and errno then
    // gives that write's reason.
    if (error.empty()) error = "cannot write '" + path + "': " + std::strerror(errno);
    output.Discard();
    PrintLine(error);
    return kExitWriteFailed;
  }
  return kExitOk;
}

}  // namespace kelvane_export
