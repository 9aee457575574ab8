// kelvane-export readouts: the read-out table agrees with what the frames
// draw, row for row and cell for cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "orbit/orbit.h"
#include "render/digits.h"
#include "render/readouts.h"
#include "tests/orbit/orbit_test_support.h"
#include "tests/tools/export/csv_float_check.h"
#include "tests/tools/export/export_runner.h"

namespace {

constexpr char kHeader[] =
    "frame_index,sun_x10,focus_x10,directrix_x10,focal_sum_x10,ratio_x100,step_over_100,"
    "shown_sun,shown_focus,shown_directrix,shown_focal_sum,shown_ratio,shown_step";
constexpr int kColumns = 13;

// The cells a read-out shows, '_' for an empty one.
std::string ShownCells(float value) {
  char cells[kDigitCells + 1];
  DescribeReadout(value, cells);
  std::string text = cells;
  for (char& c : text) {
    if (c == ' ') c = '_';
  }
  return text;
}

class ExportReadouts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureOrbitSimulated();
    result_ = new ExportResult(RunExport({"readouts"}));
  }
  static void TearDownTestSuite() {
    delete result_;
    result_ = nullptr;
  }
  static ExportResult* result_;
};

ExportResult* ExportReadouts::result_ = nullptr;

// One row for each frame_index 1 to 599: the six values exactly as the frame
// hands them to the digit drawing, and the four cells each one shows.
TEST_F(ExportReadouts, EveryRowIsWhatTheFrameDraws) {
  ASSERT_TRUE(result_->exited) << "signal " << result_->signal;
  ASSERT_EQ(result_->exitStatus, 0) << result_->err;
  EXPECT_EQ(result_->err, "");
  const std::vector<std::string> lines = SplitLines(result_->out);
  ASSERT_EQ(lines.size(), 600u);
  EXPECT_EQ(lines[0], kHeader);

  for (int i = 1; i <= 599; ++i) {
    SCOPED_TRACE("row " + std::to_string(i) + ": " + lines[size_t(i)]);
    const std::vector<std::string> fields = SplitFields(lines[size_t(i)]);
    ASSERT_EQ(fields.size(), size_t(kColumns));
    EXPECT_EQ(fields[0], std::to_string(i));
    float values[kReadoutCount];
    ReadoutValues(ComputeReadouts(i), values);
    for (int k = 0; k < kReadoutCount; ++k) {
      EXPECT_TRUE(ReadsBackTo(fields[size_t(1 + k)], values[k])) << "column " << 1 + k;
      EXPECT_EQ(fields[size_t(7 + k)], ShownCells(values[k])) << "column " << 7 + k;
    }
  }
}

// Rows read by eye: the first frame, the step read-outs at their edges, and
// the last frame with the true distances of entry 599 (not zeros).
TEST_F(ExportReadouts, KnownRows) {
  const std::vector<std::string> lines = SplitLines(result_->out);
  ASSERT_EQ(lines.size(), 600u);
  const auto field = [&](int row, int column) { return SplitFields(lines[size_t(row)])[size_t(column)]; };
  EXPECT_EQ(field(1, 7), "4999");   // 49.99983: the sun distance x 10 of entry 1
  EXPECT_EQ(field(1, 12), "0000");  // step 1 * 0.01f lies just below 0.01
  EXPECT_EQ(field(2, 12), "0001");
  EXPECT_EQ(field(7, 12), "0007");
  EXPECT_EQ(field(100, 12), "0100");
  EXPECT_EQ(field(101, 12), "0100");
  EXPECT_EQ(field(598, 12), "0598");
  EXPECT_EQ(field(599, 12), "0598");

  const OrbitDistances last = DistancesOf(trajectory[599]);
  EXPECT_TRUE(ReadsBackTo(field(599, 1), float(double(last.sun) * 10.0)));
  EXPECT_TRUE(ReadsBackTo(field(599, 3), float(double(last.directrix) * 10.0)));
  for (int column = 7; column <= 11; ++column) EXPECT_NE(field(599, column), "0000") << column;
}

// A value of 100 or more leaves its first cell empty: '_' stands for it.
TEST(ExportReadoutCells, EmptyCellsAreUnderscores) {
  EXPECT_EQ(ShownCells(123.4f), "_340");
  EXPECT_EQ(ShownCells(-3.25f), "0___");
}

TEST(ExportReadoutsCommand, FailedWritesAndHelp) {
  const ExportResult full = RunExport({"readouts"}, ExportStdout::kDeviceFull);
  ASSERT_TRUE(full.exited) << "ended by signal " << full.signal;
  EXPECT_EQ(full.exitStatus, 1);
  EXPECT_EQ(SplitLines(full.err).size(), 1u) << full.err;

  const ExportResult help = RunExport({"readouts", "--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.out.rfind("usage: kelvane-export readouts\n", 0), 0u) << help.out;
  for (const char* column : {"frame_index", "sun_x10", "focus_x10", "directrix_x10", "focal_sum_x10", "ratio_x100",
                             "step_over_100", "shown_", "'_'"}) {
    EXPECT_NE(help.out.find(column), std::string::npos) << column;
  }

  const ExportResult extra = RunExport({"readouts", "extra"});
  EXPECT_EQ(extra.exitStatus, 2);
  EXPECT_EQ(extra.out, "");
}

}  // namespace
