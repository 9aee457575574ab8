// Runs build/kelvane-export as a child process and collects what it printed;
// reads back the pictures it writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Where the child's standard output goes.
enum class ExportStdout {
  kCaptured,    // a pipe read by the test
  kDeviceFull,  // /dev/full: every write fails with "no space"
  kClosedPipe,  // a pipe whose reading end is already closed
};

struct ExportResult {
  bool exited = false;  // false: ended by a signal
  int exitStatus = -1;
  int signal = 0;
  std::string out;
  std::string err;
};

ExportResult RunExport(const std::vector<std::string>& arguments,
                       ExportStdout stdoutTo = ExportStdout::kCaptured);
// RunExport under a limit of `bytes` on the size of any file it writes, with
// SIGXFSZ's action `onSizeSignal`: the child inherits both, as from a shell.
ExportResult RunExportWithFileSizeLimit(const std::vector<std::string>& arguments, unsigned long bytes,
                                        void (*onSizeSignal)(int));

// kelvane-export started and left running, for a test that acts while it
// works (signals it). It starts with the signals' default actions and none
// blocked, whatever the test runner inherited.
class RunningExport {
 public:
  explicit RunningExport(const std::vector<std::string>& arguments);
  ~RunningExport();  // kills the child if Finish was never called
  RunningExport(const RunningExport&) = delete;
  RunningExport& operator=(const RunningExport&) = delete;

  // Whether the child is still running (not yet reaped).
  bool Running();
  // Whether the child has a file open in `folder` (one it is writing, named
  // or not).
  bool Writing(const std::filesystem::path& folder) const;
  void Signal(int signal);
  // Reads everything it prints and waits for its end.
  ExportResult Finish();

 private:
  int pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

std::vector<std::string> SplitLines(const std::string& text);  // drops the final newline

// A value refused after the command line was read: exit status 2, one line
// "kelvane-export: ..." on standard error, nothing on standard output.
void ExpectValueRefused(const ExportResult& result);
// A malformed command line: exit status 2, the fault in one line, then the usage.
void ExpectUsageError(const ExportResult& result);
// `kelvane-export COMMAND --help`: status 0, `usage` as its first line and each
// of `topics` somewhere in it; the tool's own help lists the command and
// describes it in detail.
void ExpectCommandHelp(const std::string& command, const std::string& usage, const std::vector<std::string>& topics);
std::vector<std::string> SplitFields(const std::string& line);  // on commas, keeps empties

// A PNG picture as kelvane-export frames writes it, decoded to 8-bit RGB.
struct DecodedPng {
  bool ok = false;
  std::string error;
  bool rgb8 = false;  // stored as 8-bit RGB, no alpha
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

DecodedPng ReadPng(const std::string& path);

// A fresh folder for one test (root_), removed afterwards.
class ScratchFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "kelvane-export-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Every entry of a folder, hidden ones too (a temporary file left behind
  // is a fault), sorted.
  std::vector<std::string> FilesIn(const std::filesystem::path& folder, bool mayBeMissing = false) const {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      names.push_back(it->path().filename().string());
    }
    if (error && !mayBeMissing) ADD_FAILURE() << folder << ": " << error.message();
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path root_;
};
