#include "tools/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/interrupt.h"

namespace {

// ".NAME.PID-K.tmp" beside `path`.
std::string TemporaryName(const std::string& path, int attempt) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

// A temporary name left by a killed run with the same process id is skipped
// over, never overwritten.
constexpr int kMaxAttempts = 100;

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {}

OutputFile::~OutputFile() { Discard(); }

std::string OutputFile::Fail(const std::string& reason) const {
  return "cannot write '" + path_ + "': " + reason;
}

bool OutputFile::Open(std::string* error) {
  Discard();
  int fd = -1;
  int openError = 0;
  {
    // Created and tracked as one step: an interrupt in between would leave
    // an untracked temporary file behind.
    const std::unique_lock<std::mutex> held = interrupt::Hold();
    for (int attempt = 0; attempt < kMaxAttempts && fd < 0; ++attempt) {
      const std::string candidate = TemporaryName(path_, attempt);
      fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        temporary_ = candidate;
        interrupt::Track(temporary_);
      } else if (errno != EEXIST) {
        break;
      }
    }
    openError = errno;
  }
  if (fd < 0) {
    *error = Fail(std::strerror(openError));
    return false;
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int fdopenError = errno;
    close(fd);
    Discard();
    *error = Fail(std::strerror(fdopenError));
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string* error, const std::string& report) {
  if (file_ == nullptr) {
    *error = Fail("the file is not open");
    return false;
  }
  // A full disk may only show when the last buffered bytes go out.
  errno = 0;
  int failure = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) failure = errno != 0 ? errno : EIO;
  errno = 0;
  if (std::fclose(file_) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (failure == 0) {
    // Renamed and untracked as one step, so that an interrupt's report of
    // what was written always matches the folder.
    const std::unique_lock<std::mutex> held = interrupt::Hold();
    if (std::rename(temporary_.c_str(), path_.c_str()) == 0) {
      interrupt::Untrack(temporary_);
      temporary_.clear();
      if (!report.empty()) interrupt::SetReportHeld(report);
      return true;
    }
    failure = errno;
  }
  Discard();
  *error = Fail(std::strerror(failure));
  return false;
}

void OutputFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (temporary_.empty()) return;
  const std::unique_lock<std::mutex> held = interrupt::Hold();
  unlink(temporary_.c_str());
  interrupt::Untrack(temporary_);
  temporary_.clear();
}
