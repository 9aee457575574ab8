// kelvane-export's command line: every message is one line whatever the
// user typed, an option never stands in for a missing value, --help wins
// wherever it is, and numbers are read by their value, not their spelling.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/export/export_runner.h"

namespace {

namespace fs = std::filesystem;

std::string Shown(const std::vector<std::string>& arguments) {
  std::string shown = "kelvane-export";
  for (const std::string& argument : arguments) shown += " [" + argument + "]";
  return shown;
}

// A fresh folder for one test, removed afterwards.
class ExportCommandLine : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "kelvane-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

struct BadLine {
  std::vector<std::string> arguments;
  std::string message;  // the whole first line of standard error
  bool thenUsage;       // a fault in the line's shape is followed by the usage
};

// Exit status 2, nothing on standard output, the fault in one line; and
// nothing made or written.
void ExpectRefused(const BadLine& c) {
  SCOPED_TRACE(Shown(c.arguments));
  const ExportResult r = RunExport(c.arguments);
  ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> lines = SplitLines(r.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], c.message);
  if (c.thenUsage) {
    ASSERT_GE(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[1].rfind("usage: kelvane-export <command>", 0), 0u) << r.err;
  } else {
    EXPECT_EQ(lines.size(), 1u) << r.err;
  }
}

// Control characters in what the user typed come back escaped: the message
// stays on its one line.
TEST_F(ExportCommandLine, ControlCharactersAreShownEscaped) {
  const std::string out = (root_ / "out").string();
  const std::string badFolder = (root_ / "no\nsuch" / "x").string();
  const std::string badFolderShown = (root_ / "no\\nsuch" / "x").string();
  const BadLine cases[] = {
      {{"frames", "--at", "1\n", "--out", out},
       "kelvane-export: --at: bad frame number '1\\n': frames are 1 to 599, or 'all'", false},
      {{"frames", "--at", "1", "--out", out, "--screen", "64x\r64"},
       "kelvane-export: --screen: bad screen size '64x\\r64': WxH, each side 64 to 4096 pixels", false},
      {{"frames", "--at", "1", "--out", out, "--window", "\x1b[2Jmain\t"},
       "kelvane-export: --window: bad window '\\e[2Jmain\\t': main or panel", false},
      {{"frames", "--at", std::string("2\x7f\x01", 3), "--out", out},
       "kelvane-export: --at: bad frame number '2\\x7F\\x01': frames are 1 to 599, or 'all'", false},
      {{"frames", "--at", "1", "--out", badFolder},
       "kelvane-export: cannot create folder '" + badFolderShown + "': No such file or directory", false},
      {{"tab\tles"}, "kelvane-export: unknown command 'tab\\tles'", true},
      {{"tables", "--x\ny"}, "kelvane-export: unknown option '--x\\ny' for 'tables'", true},
  };
  for (const BadLine& c : cases) ExpectRefused(c);
  EXPECT_FALSE(fs::exists(out));
}

// An option where a value is expected is a missing value, never the value.
TEST_F(ExportCommandLine, AnOptionIsNeverAValue) {
  const std::string out = (root_ / "out").string();
  const BadLine cases[] = {
      {{"frames", "--at", "--out", out}, "kelvane-export: --at: needs a value ('--out' is an option)", false},
      {{"frames", "--out", "--at", "1"}, "kelvane-export: --out: needs a value ('--at' is an option)", false},
      {{"frames", "--at", "1", "--out", out, "--screen", "--window", "main"},
       "kelvane-export: --screen: needs a value ('--window' is an option)", false},
      {{"frames", "--at", "1", "--out", out, "--window", "--"},
       "kelvane-export: --window: needs a value ('--' is an option)", false},
      {{"frames", "--out=", "--at", "1"}, "kelvane-export: --out: needs a value ('--at' is an option)", false},
      {{"frames", "--at", "1", "--out"}, "kelvane-export: option '--out' needs a value", true},
      {{"frames", "--at", "1", "--out="}, "kelvane-export: option '--out' needs a value", true},
      {{"frames", "--at", "1", "--at", "2", "--out", out}, "kelvane-export: option '--at' given twice", true},
  };
  for (const BadLine& c : cases) ExpectRefused(c);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists("--out"));
}

// --help or -h anywhere: the help of the command named (or of the tool), exit
// status 0, and nothing else done or checked.
TEST_F(ExportCommandLine, HelpAnywhereOnTheLine) {
  const std::string out = (root_ / "out").string();
  const std::string tool = "kelvane-export prints the numbers behind";
  const std::string tables = "usage: kelvane-export tables\n";
  const std::string frames = "usage: kelvane-export frames --at N[,N...] --out DIR";
  struct Case {
    std::vector<std::string> arguments;
    const std::string& start;
  };
  const Case cases[] = {
      {{"--help", "tables"}, tables},
      {{"tables", "--help", "extra"}, tables},
      {{"tables", "extra", "-h"}, tables},
      {{"frames", "--at", "0", "--help"}, frames},
      {{"frames", "--at", "--help"}, frames},
      {{"frames", "--at", "1", "--out", out, "-h"}, frames},
      {{"frames", "--bogus", "--help", "--at"}, frames},
      {{"bogus", "--help"}, tool},
      {{"--bogus", "-h"}, tool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    const ExportResult r = RunExport(c.arguments);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(c.start, 0), 0u) << r.out;
  }
  EXPECT_FALSE(fs::exists(out)) << "help writes nothing";
}

// Leading zeros do not count towards a number's size: any number of them
// is read, and the value decides.
TEST_F(ExportCommandLine, LeadingZerosAreReadByValue) {
  const ExportResult r = RunExport({"frames", "--at", "000001,0000002,00000000000000000000003", "--out",
                                    root_.string(), "--screen", "0000000100x00000080"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  for (const char* name : {"frame-001.png", "frame-002.png", "frame-003.png"}) {
    EXPECT_TRUE(fs::exists(root_ / name)) << name;
  }

  const std::string out = (root_ / "out").string();
  const BadLine cases[] = {
      {{"frames", "--at", "0000600", "--out", out},
       "kelvane-export: --at: bad frame number '0000600': frames are 1 to 599, or 'all'", false},
      {{"frames", "--at", "00000000000000000000", "--out", out},
       "kelvane-export: --at: bad frame number '00000000000000000000': frames are 1 to 599, or 'all'", false},
      {{"frames", "--at", "99999999999999999999", "--out", out},
       "kelvane-export: --at: bad frame number '99999999999999999999': frames are 1 to 599, or 'all'", false},
      {{"frames", "--at", "1", "--out", out, "--screen", "0004097x0064"},
       "kelvane-export: --screen: bad screen size '0004097x0064': WxH, each side 64 to 4096 pixels", false},
  };
  for (const BadLine& c : cases) ExpectRefused(c);
}

}  // namespace
