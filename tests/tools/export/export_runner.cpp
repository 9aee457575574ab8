/*
 * Starts kelvane-export with posix_spawn, its standard output and error on pipes, and reads both
 * until end of file before reaping it with waitpid. RunExport does all this in one call;
 * RunningExport splits it so a test can poll, inspect or signal the child between start and
 * Finish. A few helpers split the captured text into lines or comma fields, decode a written PNG
 * to packed RGB, and check the exit status and message shape of refusals, usage errors and help.
 */
#include "tests/tools/export/export_runner.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Passed whole to posix_spawn, so the child sees any variable a test sets with setenv beforehand.
extern char** environ;

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int fds[2];
  // O_CLOEXEC keeps these ends out of the child; only the descriptors that posix_spawn dup2s onto
  // 1 and 2 survive the exec.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  return {fds[0], fds[1]};
}

// Resets to -1, so a second call on the same variable closes nothing.
void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads both pipes until both reach end of file, so neither can fill and block the child.
void ReadBoth(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  // poll ignores a negative descriptor, so a pipe already closed or never opened counts as done
  // from the start.
  int open = (outFd >= 0) + (errFd >= 0);
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

// Starts the child with its standard output and error on pipes (or standard
// output as `stdoutTo` says); returns the reading ends (-1 where none).
struct Child {
  pid_t pid = -1;
  int outFd = -1;
  int errFd = -1;
};

// argv points into argvStrings, which must outlive the posix_spawn call; argv[0] is the program
// path itself.
Child Spawn(const std::vector<std::string>& arguments, ExportStdout stdoutTo, bool defaultSignals) {
  std::vector<std::string> argvStrings = {KELVANE_EXPORT_PATH};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argvStrings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  Pipe outPipe = MakePipe();
  Pipe errPipe = MakePipe();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (stdoutTo) {
    case ExportStdout::kCaptured:
      posix_spawn_file_actions_adddup2(&actions, outPipe.write, STDOUT_FILENO);
      break;
    case ExportStdout::kDeviceFull:
      // Nothing will read this pipe; its write end is still closed below with the other.
      CloseIfOpen(outPipe.read);
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case ExportStdout::kClosedPipe:
      // No reader exists before the child starts: its first write must fail.
      CloseIfOpen(outPipe.read);
      posix_spawn_file_actions_adddup2(&actions, outPipe.write, STDOUT_FILENO);
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe.write, STDERR_FILENO);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // posix_spawn keeps ignored signals ignored and the mask inherited unless told otherwise; this
  // resets every signal to its default and unblocks all, so SIGINT and SIGTERM reach the child as
  // they would from a shell.
  if (defaultSignals) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  pid_t pid = -1;
  const int spawnError = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent must drop its write ends, or ReadBoth would never see end of file.
  CloseIfOpen(outPipe.write);
  CloseIfOpen(errPipe.write);
  if (spawnError != 0) {
    CloseIfOpen(outPipe.read);
    CloseIfOpen(errPipe.read);
    throw std::runtime_error(std::string("cannot start ") + argv[0]);
  }

  return {pid, outPipe.read, errPipe.read};
}

ExportResult Collect(int outFd, int errFd) {
  ExportResult result;
  ReadBoth(outFd, errFd, result.out, result.err);
  return result;
}

void SetStatus(int status, ExportResult* result) {
  result->exited = WIFEXITED(status);
  // A child killed by SIGTERM gives exited false, exitStatus -1, signal 15; one that exits with 2
  // gives true, 2, 0.
  result->exitStatus = result->exited ? WEXITSTATUS(status) : -1;
  result->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

ExportResult RunExport(const std::vector<std::string>& arguments, ExportStdout stdoutTo) {
  const Child child = Spawn(arguments, stdoutTo, false);
  // Output is drained before waiting; waiting first could leave the child blocked on a full pipe
  // while waitpid never returns.
  ExportResult result = Collect(child.outFd, child.errFd);
  SetStatus(Wait(child.pid), &result);
  return result;
}

RunningExport::RunningExport(const std::vector<std::string>& arguments) {
  const Child child = Spawn(arguments, ExportStdout::kCaptured, true);
  pid_ = child.pid;
  outFd_ = child.outFd;
  errFd_ = child.errFd;
}

// Without Finish the child is killed and reaped, so no zombie outlives the test.
RunningExport::~RunningExport() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    Wait(pid_);
  }
  CloseIfOpen(outFd_);
  CloseIfOpen(errFd_);
}

bool RunningExport::Running() {
  if (reaped_) return false;
  int status = 0;
  // A reaped child cannot be waited for again, so its status is kept for Finish.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    status_ = status;
  }
  return !reaped_;
}

bool RunningExport::Writing(const std::filesystem::path& folder) const {
  if (reaped_) return false;
  // The trailing slash keeps folder "/t/a" from matching files open in "/t/ab".
  const std::string prefix = folder.string() + "/";
  std::error_code error;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid_) + "/fd";
  // Each entry of /proc/PID/fd is a link to what that descriptor has open; a folder or link that
  // cannot be read counts as not writing.
  for (std::filesystem::directory_iterator it(fds, error), end; !error && it != end; it.increment(error)) {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(it->path(), unreadable).string();
    if (!unreadable && target.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

void RunningExport::Signal(int signal) {
  // Once reaped, the pid may belong to another process, so nothing is sent.
  if (!reaped_) kill(pid_, signal);
}

ExportResult RunningExport::Finish() {
  ExportResult result = Collect(outFd_, errFd_);
  // Marked -1 so the destructor does not close numbers that may since have been reused.
  outFd_ = errFd_ = -1;  // closed by the reading
  if (!reaped_) {
    status_ = Wait(pid_);
    reaped_ = true;
  }
  SetStatus(status_, &result);
  return result;
}

// "a\n\nb\n" gives {"a", "", "b"}; empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void ExpectValueRefused(const ExportResult& result) {
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exitStatus, 2);
  const std::vector<std::string> lines = SplitLines(result.err);
  ASSERT_EQ(lines.size(), 1u) << result.err;
  EXPECT_EQ(lines[0].rfind("kelvane-export: ", 0), 0u) << lines[0];
  EXPECT_EQ(result.out, "");
}

ExportResult RunExportWithFileSizeLimit(const std::vector<std::string>& arguments, unsigned long bytes,
                                        void (*onSizeSignal)(int)) {
  // The limit is set on this process and inherited by the child, then restored once the run ends.
  rlimit saved;
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) {
    ADD_FAILURE() << "getrlimit: " << std::strerror(errno);
    return {};
  }
  rlimit limited = saved;
  limited.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
    ADD_FAILURE() << "setrlimit: " << std::strerror(errno);
    return {};
  }
  // An ignored SIGXFSZ stays ignored across exec, so an oversized write fails with an error
  // instead of killing the child; a handler function would be reset to default there.
  const auto previousAction = std::signal(SIGXFSZ, onSizeSignal);
  const ExportResult result = RunExport(arguments);
  std::signal(SIGXFSZ, previousAction);
  setrlimit(RLIMIT_FSIZE, &saved);
  return result;
}

void ExpectCommandHelp(const std::string& command, const std::string& usage, const std::vector<std::string>& topics) {
  const ExportResult r = RunExport({command, "--help"});
  ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
  for (const std::string& topic : topics) EXPECT_NE(r.out.find(topic), std::string::npos) << topic;
  const ExportResult all = RunExport({"--help"});
  EXPECT_NE(all.out.find("\n" + command + "\n"), std::string::npos) << "in detail";
  std::string listed = command;
  // Pads to ten columns: "page" becomes "page      ", and with the extra space it must appear as a
  // row of the command list.
  listed.resize(std::max<size_t>(listed.size(), 10), ' ');
  EXPECT_NE(all.out.find("  " + listed + " "), std::string::npos) << "in the command list";
}

void ExpectUsageError(const ExportResult& result) {
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exitStatus, 2);
  const std::vector<std::string> lines = SplitLines(result.err);
  ASSERT_GE(lines.size(), 2u) << result.err;
  EXPECT_EQ(lines[0].rfind("kelvane-export: ", 0), 0u) << result.err;
  EXPECT_EQ(lines[1].rfind("usage: kelvane-export", 0), 0u) << result.err;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    // At the last field comma is npos, and substr takes the rest: "a,,b" gives {"a", "", "b"}, and
    // "" gives {""}.
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

DecodedPng ReadPng(const std::string& path) {
  DecodedPng result;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    result.error = image.message;
    return result;
  }
  // The stored format is noted before being replaced; asking for RGB makes libpng convert any
  // other format while reading.
  result.rgb8 = image.format == PNG_FORMAT_RGB;
  image.format = PNG_FORMAT_RGB;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed with no padding, top row first, width × height × 3 bytes.
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    result.error = image.message;
    return result;
  }
  result.ok = true;
  return result;
}
