// OutputFile: a file shows under its final name only once complete, and a
// failure or an abandoned write leaves nothing behind.
#include "tools/output_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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
  fs::path root_;
};

// Written over a long time (as an animation is, frame by frame): the final
// name holds the old file until the new one is complete, then the new one.
TEST_F(OutputFileTest, TheFinalNameChangesOnlyAtCommit) {
  const std::string path = (root_ / "movie.bin").string();
  std::ofstream(path) << "old";
  OutputFile out(path);
  std::string error;
  ASSERT_TRUE(out.Open(&error)) << error;
  for (int part = 0; part < 3; ++part) {
    std::fputs("part ", out.file());
    std::fflush(out.file());
    EXPECT_EQ(Contents("movie.bin"), "old");
    EXPECT_EQ(Entries().size(), 2u);  // the old file and the hidden temporary one
  }
  ASSERT_TRUE(out.Commit(&error)) << error;
  EXPECT_EQ(Contents("movie.bin"), "part part part ");
  EXPECT_EQ(Entries(), std::vector<std::string>{"movie.bin"});
}

TEST_F(OutputFileTest, TheTemporaryFileIsHiddenBesideTheFinalOne) {
  OutputFile out((root_ / "frame-001.png").string());
  std::string error;
  ASSERT_TRUE(out.Open(&error)) << error;
  const std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rfind(".frame-001.png.", 0), 0u) << entries[0];
  EXPECT_NE(entries[0].substr(entries[0].size() - 4), ".png") << entries[0];
}

// Abandoned (destroyed or discarded before Commit), or failed at the
// rename: nothing is left, and the reason names the final path.
TEST_F(OutputFileTest, NothingIsLeftWithoutACommit) {
  {
    OutputFile out((root_ / "a.csv").string());
    std::string error;
    ASSERT_TRUE(out.Open(&error)) << error;
    std::fputs("half", out.file());
  }
  EXPECT_TRUE(Entries().empty());

  OutputFile discarded((root_ / "b.csv").string());
  std::string error;
  ASSERT_TRUE(discarded.Open(&error)) << error;
  discarded.Discard();
  EXPECT_TRUE(Entries().empty());

  fs::create_directory(root_ / "c.png");  // a folder where the file should go
  OutputFile blocked((root_ / "c.png").string());
  ASSERT_TRUE(blocked.Open(&error)) << error;
  std::fputs("data", blocked.file());
  EXPECT_FALSE(blocked.Commit(&error));
  EXPECT_EQ(error.rfind("cannot write '" + (root_ / "c.png").string() + "': ", 0), 0u) << error;
  EXPECT_EQ(Entries(), std::vector<std::string>{"c.png"});

  OutputFile nowhere((root_ / "missing" / "d.png").string());
  EXPECT_FALSE(nowhere.Open(&error));
  EXPECT_EQ(error, "cannot write '" + (root_ / "missing" / "d.png").string() + "': No such file or directory");
}

// A full disk shows when the buffered bytes go out: the commit fails and
// the final name is never made.
TEST_F(OutputFileTest, AFailedFlushIsAFailedCommit) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OutputFile out((root_ / "e.png").string());
  std::string error;
  ASSERT_TRUE(out.Open(&error)) << error;
  // Swap the temporary file's descriptor for /dev/full: every write fails.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  ASSERT_GE(dup2(fileno(full), fileno(out.file())), 0);
  std::fclose(full);
  std::fputs("data", out.file());
  EXPECT_FALSE(out.Commit(&error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
