// kelvane-export: the subcommands, their exit statuses, messages and progress
// lines, and the checked output they all write with.
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

#if defined(__GNUC__)
#define KELVANE_PRINTF_FORMAT(formatIndex, firstArg) \
  __attribute__((format(printf, formatIndex, firstArg)))
#else
#define KELVANE_PRINTF_FORMAT(formatIndex, firstArg)
#endif

#include "tools/exit_status/exit_status.h"

namespace CLI {
class App;
}

namespace kelvane_export {

using kelvane_tools::kExitOk;
using kelvane_tools::kExitUsage;
// The output could not be written, or the program ended before the frames
// asked for.
constexpr int kExitWriteFailed = 1;

// A subcommand on the command line (CLI11). Its description is a one-line
// summary, a blank line, then what --help tells before the options (lines
// indented by two); its options carry their own help; its footer is what
// --help tells after them.
struct ExportCommand {
  CLI::App* app = nullptr;
  std::function<int()> run;  // once the command line is parsed and its values checked
};

// The subcommands, one file each; each adds itself to the tool's command line.
ExportCommand AddTablesCommand(CLI::App& tool);
ExportCommand AddReadoutsCommand(CLI::App& tool);
ExportCommand AddFramesCommand(CLI::App& tool);
ExportCommand AddAnimationCommand(CLI::App& tool);
ExportCommand AddPageCommand(CLI::App& tool);

// "kelvane-export: " and the message, as one line on standard error (control
// characters escaped): faults and progress alike.
void PrintLine(const std::string& message);
// A value found bad after parsing (a folder that cannot be made): PrintLine,
// then kExitUsage for the caller to return.
int ReportValueError(const std::string& message);
// The program's run ended before `frame` was drawn (`why`: how it ended):
// PrintLine, then kExitWriteFailed for the caller to return.
int ReportEndedBefore(int frame, const std::string& why);

// A command that takes more than this many frames says how far it has come:
// every kProgressEvery frames and at the last, and once more when done.
constexpr int kQuietFrameCount = 5;
constexpr int kProgressEvery = 50;
inline bool ReportsProgress(int total) { return total > kQuietFrameCount; }
inline bool ProgressDue(int done, int total) {
  return ReportsProgress(total) && (done % kProgressEvery == 0 || done == total);
}

// Writes to a stream and remembers the first failure. Finish() flushes and
// closes it and reports a failure in one line: a full disk or a reader that
// went away must end the program with a non-zero status, not a short file.
class OutputStream {
 public:
  OutputStream(std::FILE* file, const char* description);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void Write(const char* text);
  void Printf(const char* format, ...) KELVANE_PRINTF_FORMAT(2, 3);
  bool Failed() const { return error_ != 0; }

  // kExitOk (also when the reader of a pipe closed it early: the rest is left
  // unwritten), or kExitWriteFailed after printing why on standard error.
  int Finish();

 private:
  void NoteFailure();

  std::FILE* file_;
  const char* description_;
  int error_ = 0;
  bool readerGone_ = false;  // the first failure was a pipe closed by its reader
};

// Comma-separated rows. Floats are written with nine significant digits, so
// that every value reads back to the same single-precision number.
class CsvWriter {
 public:
  explicit CsvWriter(OutputStream& out) : out_(out) {}

  void Header(std::initializer_list<const char*> names);
  void Field(int value);
  void Field(float value);
  void EmptyField();
  void EndRow();

 private:
  void Separate();

  OutputStream& out_;
  bool rowStarted_ = false;
};

}  // namespace kelvane_export
