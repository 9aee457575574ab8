// kelvane-export: the subcommands, and the checked output they all write with.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define KELVANE_PRINTF_FORMAT(formatIndex, firstArg) \
  __attribute__((format(printf, formatIndex, firstArg)))
#else
#define KELVANE_PRINTF_FORMAT(formatIndex, firstArg)
#endif

constexpr int kExitOk = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitUsage = 2;

using ExportArguments = std::vector<std::string>;

struct ExportCommand {
  const char* name;
  const char* synopsis;     // what follows the name on the usage line ("" for nothing)
  const char* summary;      // one line, in the command list of the usage
  const char* description;  // the command's part of --help, lines indented by two
  int (*run)(const ExportArguments& arguments);  // arguments after the command name
};

// The subcommands, one file each.
int RunTablesCommand(const ExportArguments& arguments);
int RunReadoutsCommand(const ExportArguments& arguments);
int RunFramesCommand(const ExportArguments& arguments);
int RunAnimationCommand(const ExportArguments& arguments);

// A usage error: one line naming the fault, then the usage, on standard error.
// Returns kExitUsage for the caller to return from main.
int ReportUsageError(const std::string& message);

// Rejects any argument of a command that takes none; kExitOk if there is none.
int ExpectNoArguments(const char* command, const ExportArguments& arguments);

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

  // kExitOk, or kExitWriteFailed after printing why on standard error.
  int Finish();

 private:
  void NoteFailure();

  std::FILE* file_;
  const char* description_;
  int error_ = 0;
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
