// Checked writing for kelvane-export.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "tools/export/export.h"

namespace kelvane_export {

namespace {

// Whether the write that just failed with `error` went to a pipe whose reader
// has closed it (kelvane-export readouts | head -1). SIGPIPE is ignored, so
// Linux reports EPIPE. The Windows C runtime reports EPIPE for a broken pipe
// but EINVAL for a pipe being closed or no longer connected, and keeps the
// system's own error in _doserrno.
bool ReaderClosedThePipe(int error) {
#ifdef _WIN32
  if (error == EPIPE) return true;
  const unsigned long system = _doserrno;
  return error == EINVAL &&
         (system == ERROR_NO_DATA || system == ERROR_PIPE_NOT_CONNECTED || system == ERROR_BROKEN_PIPE);
#else
  return error == EPIPE;
#endif
}

}  // namespace

OutputStream::OutputStream(std::FILE* file, const char* description)
    : file_(file), description_(description) {}

void OutputStream::NoteFailure() {
  if (error_ != 0) return;
  error_ = errno != 0 ? errno : EIO;
  readerGone_ = ReaderClosedThePipe(error_);
}

void OutputStream::Write(const char* text) {
  if (Failed()) return;
  errno = 0;
  if (std::fputs(text, file_) == EOF) NoteFailure();
}

void OutputStream::Printf(const char* format, ...) {
  if (Failed()) return;
  errno = 0;
  std::va_list arguments;
  va_start(arguments, format);
  const int written = std::vfprintf(file_, format, arguments);
  va_end(arguments);
  if (written < 0) NoteFailure();
}

int OutputStream::Finish() {
  errno = 0;
  if (!Failed() && std::fflush(file_) != 0) NoteFailure();
  if (!Failed() && std::ferror(file_)) NoteFailure();
  errno = 0;
  if (std::fclose(file_) != 0) NoteFailure();
  // A reader that stops early took what it wanted: the rest is not written,
  // and that is no error.
  if (!Failed() || readerGone_) return kExitOk;
  PrintLine(std::string("cannot write to ") + description_ + ": " + std::strerror(error_));
  return kExitWriteFailed;
}

void CsvWriter::Separate() {
  if (rowStarted_) out_.Write(",");
  rowStarted_ = true;
}

void CsvWriter::Header(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    Separate();
    out_.Write(name);
  }
  EndRow();
}

void CsvWriter::Field(int value) {
  Separate();
  out_.Printf("%d", value);
}

void CsvWriter::Field(float value) {
  Separate();
  out_.Printf("%.9g", static_cast<double>(value));
}

void CsvWriter::EmptyField() { Separate(); }

void CsvWriter::EndRow() {
  out_.Write("\n");
  rowStarted_ = false;
}

}  // namespace kelvane_export
