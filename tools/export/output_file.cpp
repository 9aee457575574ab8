#include "tools/export/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "tools/export/interrupt.h"

namespace kelvane_export {

namespace {

// The folder `path` is in ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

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

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The process id in a temporary name ".NAME.PID-K.tmp"; 0 for any other name.
pid_t TemporaryOwner(const std::string& name) {
  static const std::string kSuffix = ".tmp";
  if (name.size() <= kSuffix.size() || name[0] != '.' ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return 0;
  }
  const std::string stem = name.substr(0, name.size() - kSuffix.size());
  const size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot < 2) return 0;  // NAME must not be empty
  const std::string owner = stem.substr(dot + 1);
  const size_t dash = owner.find('-');
  if (dash == std::string::npos || !AllDigits(owner.substr(0, dash)) || !AllDigits(owner.substr(dash + 1))) return 0;
  const std::string id = owner.substr(0, dash);
  if (id.size() > 9) return 0;  // no process id is that long
  return static_cast<pid_t>(std::strtol(id.c_str(), nullptr, 10));
}

// Removes the temporary files that processes which no longer run (killed
// while writing) left in `folder`: regular files of ours whose name has the
// temporary form. Once per folder and process.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::set<std::string>* const swept = new std::set<std::string>;  // used by the main thread only
  if (!swept->insert(folder).second) return;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    if (owner <= 0 || owner == getpid()) continue;
    if (kill(owner, 0) == 0 || errno != ESRCH) continue;  // still running (perhaps as another user)
    struct stat info;
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid()) {
      continue;
    }
    unlinkat(dirFd, entry->d_name, 0);
  }
  closedir(dir);
}

// The name through which an open descriptor's file can be linked into a folder.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

OutputFile::OutputFile(std::string path, Temporary temporary) : path_(std::move(path)), temporaryKind_(temporary) {}

OutputFile::~OutputFile() { Discard(); }

std::string OutputFile::Fail(const std::string& reason) const {
  return "cannot write '" + path_ + "': " + reason;
}

bool OutputFile::Open(std::string* error) {
  Discard();
  RemoveStaleTemporaries(FolderOf(path_));
  if (temporaryKind_ == Temporary::kUnnamedWherePossible && OpenUnnamed()) return true;
  const int fd = OpenNamed();
  if (fd < 0) {
    *error = Fail(std::strerror(errno));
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

// An unnamed file in the final name's folder, where the file system has
// them and the descriptor can be named later; false otherwise (the named
// way then says what is wrong, if anything).
bool OutputFile::OpenUnnamed() {
  const int fd = open(FolderOf(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (access(DescriptorPath(fd).c_str(), F_OK) != 0) {  // no /proc: it could never be named
    close(fd);
    return false;
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    close(fd);
    return false;
  }
  unnamed_ = true;
  return true;
}

// The hidden temporary file, created and tracked; its descriptor, or -1
// with errno set.
int OutputFile::OpenNamed() {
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
  errno = openError;
  return fd;
}

// With interrupt::Hold() held: links the unnamed file open as `fd` under
// the final name; 0, or the error. A file already there is replaced in one
// step: the new one is linked under a temporary name beside it and renamed
// over it.
int OutputFile::NameUnnamed(int fd) {
  const std::string source = DescriptorPath(fd);
  if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != EEXIST) return errno;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const std::string candidate = TemporaryName(path_, attempt);
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    interrupt::Track(candidate);
    const int failure = std::rename(candidate.c_str(), path_.c_str()) == 0 ? 0 : errno;
    if (failure != 0) unlink(candidate.c_str());
    interrupt::Untrack(candidate);
    return failure;
  }
  return EEXIST;
}

bool OutputFile::Commit(std::string* error, const std::string& report) {
  if (file_ == nullptr) {
    *error = Fail("the file is not open");
    return false;
  }
  // A full disk may only show when the last buffered bytes go out; a write
  // that failed earlier, when stdio flushed on its own, shows in ferror.
  errno = 0;
  int failure = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) failure = errno != 0 ? errno : EIO;
  // An unnamed file is named through a descriptor of its own, once the
  // stream is closed (a close can fail too).
  int named = -1;
  if (failure == 0 && unnamed_) {
    named = fcntl(fileno(file_), F_DUPFD_CLOEXEC, 0);
    if (named < 0) failure = errno;
  }
  errno = 0;
  if (std::fclose(file_) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (failure == 0) {
    // Named and untracked as one step, so that an interrupt's report of
    // what was written always matches the folder.
    const std::unique_lock<std::mutex> held = interrupt::Hold();
    if (unnamed_) {
      failure = NameUnnamed(named);
    } else if (std::rename(temporary_.c_str(), path_.c_str()) == 0) {
      interrupt::Untrack(temporary_);
      temporary_.clear();
    } else {
      failure = errno;
    }
    if (failure == 0 && !report.empty()) interrupt::SetReportHeld(report);
  }
  if (named >= 0) close(named);
  unnamed_ = false;
  if (failure == 0) return true;
  Discard();
  *error = Fail(std::strerror(failure));
  return false;
}

void OutputFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);  // an unnamed file goes with its last descriptor
    file_ = nullptr;
  }
  unnamed_ = false;
  if (temporary_.empty()) return;
  const std::unique_lock<std::mutex> held = interrupt::Hold();
  unlink(temporary_.c_str());
  interrupt::Untrack(temporary_);
  temporary_.clear();
}

}  // namespace kelvane_export
