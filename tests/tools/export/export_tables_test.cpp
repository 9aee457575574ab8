// kelvane-export tables: the CSV reads back to exactly the tables in memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "orbit/orbit.h"
#include "tests/orbit/orbit_test_support.h"
#include "tests/tools/export/csv_float_check.h"
#include "tests/tools/export/export_runner.h"

namespace {

constexpr char kHeader[] =
    "index,x,y,vx,vy,sun_distance,focus_distance,directrix_distance";

TEST(ExportTables, EveryFieldReadsBackToTheTables) {
  const ExportResult result = RunExport({"tables"});
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  ASSERT_FALSE(result.out.empty());
  EXPECT_EQ(result.out.back(), '\n');

  const std::vector<std::string> lines = SplitLines(result.out);
  ASSERT_EQ(lines.size(), 1u + kTableSize);
  EXPECT_EQ(lines[0], kHeader);

  EnsureOrbitSimulated();
  for (int i = 0; i < kTableSize; ++i) {
    SCOPED_TRACE("row " + std::to_string(i) + ": " + lines[1 + i]);
    const std::vector<std::string> fields = SplitFields(lines[1 + i]);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], std::to_string(i));
    EXPECT_TRUE(ReadsBackTo(fields[1], trajectory[i].x));
    EXPECT_TRUE(ReadsBackTo(fields[2], trajectory[i].y));
    EXPECT_TRUE(ReadsBackTo(fields[3], velocity[i].x));
    EXPECT_TRUE(ReadsBackTo(fields[4], velocity[i].y));
    if (i < kTableSize - 1) {
      EXPECT_TRUE(ReadsBackTo(fields[5], sunDistance[i]));
      EXPECT_TRUE(ReadsBackTo(fields[6], focusDistance[i]));
      EXPECT_TRUE(ReadsBackTo(fields[7], directrixDistance[i]));
    }
  }
}

// The distances of the last position are not computed: empty, not a zero.
TEST(ExportTables, LastRowHasEmptyDistanceFields) {
  const ExportResult result = RunExport({"tables"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> lines = SplitLines(result.out);
  ASSERT_EQ(lines.size(), 1u + kTableSize);
  EXPECT_EQ(lines[kTableSize], "599,2.6758945,-1.86163652,0.0114203133,0.00139753334,,,");
  EXPECT_EQ(lines[1], "0,5,0,0,0.00499999989,5,0.703999996,0.93200016");
}

struct WriteFailureCase {
  const char* name;
  std::vector<std::string> arguments;
  ExportStdout stdoutTo;
};

// A full disk: status 1 and one line saying so, never a signal death or a
// silently short file.
TEST(ExportTables, FailedWritesExitNonZeroWithOneLine) {
  const WriteFailureCase cases[] = {
      {"tables to a full disk", {"tables"}, ExportStdout::kDeviceFull},
      {"help to a full disk", {"--help"}, ExportStdout::kDeviceFull},
      {"version to a full disk", {"--version"}, ExportStdout::kDeviceFull},
  };
  for (const WriteFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportResult result = RunExport(c.arguments, c.stdoutTo);
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.exitStatus, 1);
    const std::vector<std::string> lines = SplitLines(result.err);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_EQ(lines[0], std::string("kelvane-export: cannot write to standard output: ") + std::strerror(ENOSPC));
  }
}

// A reader that closes the pipe before the end (kelvane-export tables | head)
// took what it wanted: the tool stops, quietly, with status 0 and not by a
// signal.
TEST(ExportTables, StopsQuietlyWhenTheReaderClosesThePipe) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"tables"}, {"readouts"}, {"--help"}, {"tables", "--help"}, {"--version"}}) {
    SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : ""));
    const ExportResult result = RunExport(arguments, ExportStdout::kClosedPipe);
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
