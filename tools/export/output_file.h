// A file that appears under its final name only when it is complete.
//
// Where the file system allows it, it is written as an unnamed file in the
// target's folder (O_TMPFILE) and given its final name once everything is
// written and flushed: a process killed in the middle leaves nothing at all.
// Elsewhere it is written under a temporary name in the same folder (a
// hidden name, ".NAME.PID-K.tmp", that no "*.png" or "frame-*" pattern
// matches) and renamed over the final name. A write failure, a destruction
// before Commit and an interrupt (see interrupt.h) remove the temporary
// file; temporary names left in a folder by a process that was killed (its
// process id no longer alive) are removed the first time a file is opened
// in that folder. No reader ever sees half a picture or half a table under
// a name that looks finished.
//
// One writer serves every file kelvane-export writes: the PNG pictures, and
// the animation or web page, each written in one go once the program's run
// is over (see output_target.h).
#pragma once

#include <cstdio>
#include <string>

namespace kelvane_export {

class OutputFile {
 public:
  enum class Temporary {
    kUnnamedWherePossible,  // an unnamed file, or a named one where the file system has none
    kNamed,                 // always the hidden temporary name
  };

  explicit OutputFile(std::string path, Temporary temporary = Temporary::kUnnamedWherePossible);
  ~OutputFile();  // discards the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file. False with a one-line reason naming the
  // final path.
  bool Open(std::string* error);
  // The open temporary file, for writing; null before Open and after the end.
  std::FILE* file() const { return file_; }

  // Flushes, closes and gives the file its final name (replacing a file of
  // that name in one step). On any failure removes it and gives a one-line
  // reason naming the final path. `report`, when not empty, becomes the
  // interrupt report in the same step as the naming (what an interrupt says
  // is then written).
  bool Commit(std::string* error, const std::string& report = std::string());
  // Closes and removes the temporary file (a failed write).
  void Discard();

  const std::string& path() const { return path_; }

 private:
  std::string Fail(const std::string& reason) const;
  bool OpenUnnamed();
  int OpenNamed();
  int NameUnnamed(int fd);

  std::string path_;
  Temporary temporaryKind_;
  std::string temporary_;  // the named temporary file, if any
  bool unnamed_ = false;   // file_ is an unnamed file
  std::FILE* file_ = nullptr;
};

}  // namespace kelvane_export
