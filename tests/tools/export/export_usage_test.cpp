// kelvane-export's command line: help, and the errors for what it does not know.
#include <gtest/gtest.h>

#include "tests/tools/export/export_runner.h"

namespace {

// The help must contain this prefix, and after any usage error the second line of standard error
// must start with it, so rewording the usage line means changing it here too.
constexpr char kUsageStart[] = "usage: kelvane-export <command>";

TEST(ExportUsage, HelpExplainsTheToolAndEveryCommand) {
  // Both spellings of the help option must behave alike: status 0, nothing on standard error, and
  // standard output holding the usage, "tables" on a line of its own, and the CSV header.
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const ExportResult result = RunExport({option});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find(kUsageStart), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\ntables\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("index,x,y,vx,vy,sun_distance,focus_distance,directrix_distance"),
              std::string::npos);
  }
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(std::string("tables ") + option);
    const ExportResult result = RunExport({"tables", option});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    // rfind with position 0 returns 0 only when the output starts with the command's own usage
    // line, not merely contains it somewhere.
    EXPECT_EQ(result.out.rfind("usage: kelvane-export tables\n", 0), 0u) << result.out;
  }
}

struct UsageErrorCase {
  std::vector<std::string> arguments;
  const char* message;  // the first line of standard error
};

TEST(ExportUsage, UnknownInputIsOneLineThenTheUsage) {
  const UsageErrorCase cases[] = {
      {{}, "kelvane-export: no command given"},
      {{"bogus"}, "kelvane-export: unknown command 'bogus'"},
      {{"Tables"}, "kelvane-export: unknown command 'Tables'"},
      {{"--bogus"}, "kelvane-export: unknown option '--bogus'"},
      {{"tables", "--bogus"}, "kelvane-export: unknown option '--bogus' for 'tables'"},
      {{"tables", "extra"}, "kelvane-export: unexpected argument 'extra' for 'tables'"},
      {{"tables", "readouts"}, "kelvane-export: unexpected argument 'readouts' for 'tables'"},
  };
  for (const UsageErrorCase& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE("kelvane-export" + shown);
    const ExportResult result = RunExport(c.arguments);
    ASSERT_TRUE(result.exited);
    // Status 2 marks a usage error, apart from the status 1 that write failures give.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "") << "nothing on standard output";
    const std::vector<std::string> lines = SplitLines(result.err);
    // At least two lines are needed: the one-line reason, then the usage that follows it.
    ASSERT_GE(lines.size(), 2u) << result.err;
    EXPECT_EQ(lines[0], c.message);
    EXPECT_EQ(lines[1].rfind(kUsageStart, 0), 0u) << result.err;
    // The two leading spaces match the indented entry in the command list, so a mention of
    // "tables" in the reason line does not count.
    EXPECT_NE(result.err.find("  tables "), std::string::npos) << "the command list";
  }
}

}  // namespace
