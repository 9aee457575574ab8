// OutputFile: a file shows under its final name only once complete, and a
// failure or an abandoned write leaves nothing behind.
#include "tools/export/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kelvane_export::OutputFile;

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "kelvane-output-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // Every entry, hidden ones too.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Contents(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Whether this folder's file system has unnamed files (asked directly).
  bool HasUnnamedFiles() const {
    const int fd = open(root_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
  }
  void Write(const std::string& name, const std::string& contents) const {
    std::ofstream(root_ / name, std::ios::binary) << contents;
  }
  fs::path root_;
};

constexpr OutputFile::Temporary kBothKinds[] = {OutputFile::Temporary::kUnnamedWherePossible,
                                                OutputFile::Temporary::kNamed};

// Written over a long time (as an animation is, frame by frame): the final
// name holds the old file until the new one is complete, then the new one.
// Meanwhile the folder shows nothing else where the file system has
// unnamed files (a writer killed now leaves nothing), and otherwise one
// hidden temporary file.
TEST_F(OutputFileTest, TheFinalNameChangesOnlyAtCommit) {
  for (const OutputFile::Temporary kind : kBothKinds) {
    const bool unnamed = kind == OutputFile::Temporary::kUnnamedWherePossible && HasUnnamedFiles();
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    const std::string path = (root_ / "movie.bin").string();
    Write("movie.bin", "old");
    OutputFile out(path, kind);
    std::string error;
    ASSERT_TRUE(out.Open(&error)) << error;
    for (int part = 0; part < 3; ++part) {
      std::fputs("part ", out.file());
      std::fflush(out.file());
      EXPECT_EQ(Contents("movie.bin"), "old");
      EXPECT_EQ(Entries().size(), unnamed ? 1u : 2u);
    }
    ASSERT_TRUE(out.Commit(&error)) << error;
    EXPECT_EQ(Contents("movie.bin"), "part part part ");
    EXPECT_EQ(Entries(), std::vector<std::string>{"movie.bin"});

    // And a name not taken yet.
    OutputFile fresh((root_ / "new.bin").string(), kind);
    ASSERT_TRUE(fresh.Open(&error)) << error;
    std::fputs("new", fresh.file());
    EXPECT_EQ(Entries().size(), unnamed ? 1u : 2u);
    ASSERT_TRUE(fresh.Commit(&error)) << error;
    EXPECT_EQ(Contents("new.bin"), "new");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"movie.bin", "new.bin"}));
    fs::remove(root_ / "new.bin");
  }
}

TEST_F(OutputFileTest, TheTemporaryFileIsHiddenBesideTheFinalOne) {
  OutputFile out((root_ / "frame-001.png").string(), OutputFile::Temporary::kNamed);
  std::string error;
  ASSERT_TRUE(out.Open(&error)) << error;
  const std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rfind(".frame-001.png.", 0), 0u) << entries[0];
  EXPECT_NE(entries[0].substr(entries[0].size() - 4), ".png") << entries[0];
}

// Abandoned (destroyed or discarded before Commit), or failed at the
// naming: nothing is left, and the reason names the final path.
TEST_F(OutputFileTest, NothingIsLeftWithoutACommit) {
  for (const OutputFile::Temporary kind : kBothKinds) {
    SCOPED_TRACE(kind == OutputFile::Temporary::kNamed ? "named" : "unnamed where possible");
    {
      OutputFile out((root_ / "a.csv").string(), kind);
      std::string error;
      ASSERT_TRUE(out.Open(&error)) << error;
      std::fputs("half", out.file());
    }
    EXPECT_TRUE(Entries().empty());

    OutputFile discarded((root_ / "b.csv").string(), kind);
    std::string error;
    ASSERT_TRUE(discarded.Open(&error)) << error;
    discarded.Discard();
    EXPECT_TRUE(Entries().empty());

    fs::create_directory(root_ / "c.png");  // a folder where the file should go
    OutputFile blocked((root_ / "c.png").string(), kind);
    ASSERT_TRUE(blocked.Open(&error)) << error;
    std::fputs("data", blocked.file());
    EXPECT_FALSE(blocked.Commit(&error));
    EXPECT_EQ(error.rfind("cannot write '" + (root_ / "c.png").string() + "': ", 0), 0u) << error;
    EXPECT_EQ(Entries(), std::vector<std::string>{"c.png"});
    fs::remove(root_ / "c.png");

    OutputFile nowhere((root_ / "missing" / "d.png").string(), kind);
    EXPECT_FALSE(nowhere.Open(&error));
    EXPECT_EQ(error, "cannot write '" + (root_ / "missing" / "d.png").string() + "': No such file or directory");
  }
}

// A full disk shows when the buffered bytes go out: the commit fails and
// the final name is never made. Also when the failed write was stdio's own
// flush of a full buffer, long before the commit, and the descriptor takes
// writes again by then (space was freed): the file lacks what that write
// held, so it must not get its name.
TEST_F(OutputFileTest, AFailedFlushIsAFailedCommit) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const OutputFile::Temporary kind : kBothKinds) {
    for (const bool earlier : {false, true}) {
      SCOPED_TRACE(std::string(kind == OutputFile::Temporary::kNamed ? "named" : "unnamed where possible") +
                   (earlier ? ", an earlier flush" : ", the last flush"));
      OutputFile out((root_ / "e.png").string(), kind);
      std::string error;
      ASSERT_TRUE(out.Open(&error)) << error;
      const int fd = fileno(out.file());
      const int saved = dup(fd);
      ASSERT_GE(saved, 0);
      // Swap the file's descriptor for /dev/full: every write fails.
      const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
      ASSERT_GE(full, 0);
      ASSERT_GE(dup2(full, fd), 0);
      close(full);
      if (earlier) {
        const std::string block(4 * BUFSIZ, 'x');  // more than stdio's buffer: written out on its own
        std::fwrite(block.data(), 1, block.size(), out.file());
        ASSERT_GE(dup2(saved, fd), 0);  // the file again
      } else {
        std::fputs("data", out.file());
      }
      close(saved);
      EXPECT_FALSE(out.Commit(&error));
      EXPECT_EQ(error.rfind("cannot write '" + (root_ / "e.png").string() + "': ", 0), 0u) << error;
      if (!earlier) {
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
      }
      EXPECT_TRUE(Entries().empty());
    }
  }
}

// Named temporary files: a name left by a killed run whose process id this
// process has now is skipped over, never written into or removed (it cannot
// be told from a file this process is writing); names left by processes
// that no longer run are removed when a file is first opened in the folder;
// everything else stays.
TEST_F(OutputFileTest, LeftoverTemporaryNames) {
  const pid_t gone = fork();  // a process id that is no longer running
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(gone, &status, 0), gone);
  const std::string self = std::to_string(getpid());
  const std::string dead = std::to_string(gone);
  const std::string running = std::to_string(getppid());

  const std::vector<std::string> removed = {".frame-007.png." + dead + "-0.tmp", ".movie.gif." + dead + "-12.tmp"};
  const std::vector<std::string> kept = {
      ".e.png." + self + "-0.tmp",         // this process id: skipped
      ".frame-008.png." + running + "-0.tmp",  // a running process's
      "frame-009.png." + dead + "-0.tmp",  // not hidden: not ours
      ".frame-010.png." + dead + ".tmp",   // no attempt number
      ".frame-011.png." + dead + "-0.tmpx",
      "." + dead + "-0.tmp",               // no name
      "notes.txt",
  };
  for (const std::string& name : removed) Write(name, "left");
  for (const std::string& name : kept) Write(name, "left");
  fs::create_directory(root_ / (".folder." + dead + "-0.tmp"));  // not a file: stays

  OutputFile out((root_ / "e.png").string(), OutputFile::Temporary::kNamed);
  std::string error;
  ASSERT_TRUE(out.Open(&error)) << error;
  std::fputs("new", out.file());
  ASSERT_TRUE(out.Commit(&error)) << error;

  std::vector<std::string> expected = kept;
  expected.push_back(".folder." + dead + "-0.tmp");
  expected.push_back("e.png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Contents("e.png"), "new");
  EXPECT_EQ(Contents(".e.png." + self + "-0.tmp"), "left");
}

}  // namespace
