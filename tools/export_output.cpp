// Checked writing for kelvane-export.
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "tools/export.h"

OutputStream::OutputStream(std::FILE* file, const char* description)
    : file_(file), description_(description) {}

void OutputStream::NoteFailure() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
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
  if (!Failed()) return kExitOk;
  std::fprintf(stderr, "kelvane-export: cannot write to %s: %s\n", description_,
               std::strerror(error_));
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
