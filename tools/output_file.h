// A file that appears under its final name only when it is complete.
//
// It is written under a temporary name in the same folder (a hidden name,
// ".NAME.PID-K.tmp", that no "*.png" or "frame-*" pattern matches) and renamed
// over the final name once everything is written and flushed. A write
// failure, a destruction before Commit and an interrupt (see interrupt.h)
// remove the temporary file: no reader ever sees half a picture or half a
// table under a name that looks finished.
//
// One writer serves every file kelvane-export writes: the PNG pictures, and
// any file it will write whole over a longer time (an animation).
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // discards the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file. False with a one-line reason naming the
  // final path.
  bool Open(std::string* error);
  // The open temporary file, for writing; null before Open and after the end.
  std::FILE* file() const { return file_; }

  // Flushes, closes and renames the temporary file over the final name. On
  // any failure removes it and gives a one-line reason naming the final path.
  // `report`, when not empty, becomes the interrupt report in the same step
  // as the rename (what an interrupt says is then written).
  bool Commit(std::string* error, const std::string& report = std::string());
  // Closes and removes the temporary file (a failed write).
  void Discard();

  const std::string& path() const { return path_; }

 private:
  std::string Fail(const std::string& reason) const;

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};
