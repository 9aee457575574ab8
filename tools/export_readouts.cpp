// kelvane-export readouts: what the six read-outs of every frame show, as CSV
// on standard output.
#include "orbit/orbit.h"
#include "render/digits.h"
#include "render/readouts.h"
#include "tools/export.h"

namespace {

// The playback draws frames from entries 0 to 598; each shows the read-outs
// of the entry after it, the value frameIndex has after the frame's advance.
constexpr int kFirstShownIndex = 1;
constexpr int kLastShownIndex = kTableSize - 1;

// The cells of a read-out as a four-character field: a digit, or '_' for a
// cell that shows nothing (a blank would vanish in most spreadsheets). The
// text needs no quoting: it is digits and underscores only.
void WriteShownCells(CsvWriter& csv, OutputStream& out, float value) {
  char cells[kDigitCells + 1];
  DescribeReadout(value, cells);
  for (int k = 0; k < kDigitCells; ++k) {
    if (cells[k] == ' ') cells[k] = '_';
  }
  csv.EmptyField();  // the separator; the cells follow as the field's text
  out.Write(cells);
}

}  // namespace

int RunReadoutsCommand(const ExportArguments& arguments) {
  if (const int status = ExpectNoArguments("readouts", arguments); status != kExitOk) {
    return status;
  }

  InitOrbitParameters();
  SimulateOrbit();

  OutputStream out(stdout, "standard output");
  CsvWriter csv(out);
  csv.Header({"frame_index", "sun_x10", "focus_x10", "directrix_x10", "focal_sum_x10",
              "ratio_x100", "step_over_100", "shown_sun", "shown_focus", "shown_directrix",
              "shown_focal_sum", "shown_ratio", "shown_step"});
  for (int i = kFirstShownIndex; i <= kLastShownIndex && !out.Failed(); ++i) {
    float values[kReadoutCount];
    ReadoutValues(ComputeReadouts(i), values);
    csv.Field(i);
    for (float value : values) csv.Field(value);
    for (float value : values) WriteShownCells(csv, out, value);
    csv.EndRow();
  }
  return out.Finish();
}
