// kelvane-export readouts: what the six read-outs of every frame show, as CSV
// on standard output.
#include <CLI/CLI.hpp>

#include "orbit/orbit.h"
#include "render/digits.h"
#include "render/readouts.h"
#include "tools/export/export.h"
#include "tools/export/interrupt.h"

namespace kelvane_export {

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

int RunReadouts() {
  interrupt::SetReport("kelvane-export: interrupted: the read-outs on standard output are incomplete");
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

}  // namespace

ExportCommand AddReadoutsCommand(CLI::App& tool) {
  CLI::App* app = tool.add_subcommand(
      "readouts",
      "the six read-outs of every frame as CSV: values and digits shown\n\n"
      "  Integrates the orbit and writes, for every frame of the playback, the six\n"
      "  numbers the picture shows, as CSV on standard output: a header line, then\n"
      "  one row for each frame_index 1 to 599, the playback index after the\n"
      "  frame's advance, whose table entry the read-outs show:\n"
      "    frame_index,sun_x10,focus_x10,directrix_x10,focal_sum_x10,ratio_x100,\n"
      "    step_over_100,shown_sun,shown_focus,shown_directrix,shown_focal_sum,\n"
      "    shown_ratio,shown_step\n"
      "  sun_x10, focus_x10, directrix_x10: ten times the distance to the\n"
      "    attracting centre, to the second focus and to the directrix;\n"
      "  focal_sum_x10: ten times the sum of the two focal distances;\n"
      "  ratio_x100: a hundred times focus distance / directrix distance (the\n"
      "    eccentricity);\n"
      "  step_over_100: frame_index times the single-precision 0.01.\n"
      "  These six are the single-precision values exactly as the digit drawing\n"
      "  receives them, with nine significant digits. A read-out shows four\n"
      "  digits of its value times 100, truncated: the distances and the sum in\n"
      "  thousandths, the ratio in ten-thousandths, the step number whole.\n"
      "  shown_*: what each of the six read-outs shows, in the same order, as\n"
      "    four characters, one per digit cell, '_' for a cell that shows nothing.\n"
      "  The orbit tables hold no distances for entry 599; the read-outs of the\n"
      "  last frame are formed from that entry's position in the same way.\n");
  return {app, RunReadouts};
}

}  // namespace kelvane_export
