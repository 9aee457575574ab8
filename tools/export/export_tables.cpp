// kelvane-export tables: the orbit tables as CSV on standard output.
#include <CLI/CLI.hpp>

#include "orbit/orbit.h"
#include "tools/export/export.h"
#include "tools/export/interrupt.h"

namespace kelvane_export {

namespace {

// The interrupt message is set before the integration begins, so an interrupt at any point says
// the output is incomplete.
int RunTables() {
  interrupt::SetReport("kelvane-export: interrupted: the tables on standard output are incomplete");
  InitOrbitParameters();
  SimulateOrbit();

  OutputStream out(stdout, "standard output");
  CsvWriter csv(out);
  csv.Header({"index", "x", "y", "vx", "vy", "sun_distance", "focus_distance",
              "directrix_distance"});
  // Rows stop at the first failed write; Finish then decides whether the failure is reported.
  for (int i = 0; i < kTableSize && !out.Failed(); ++i) {
    csv.Field(i);
    // Floats are written with nine significant digits, through CsvWriter.
    csv.Field(trajectory[i].x);
    csv.Field(trajectory[i].y);
    csv.Field(velocity[i].x);
    csv.Field(velocity[i].y);
    // The integration never forms the distances of its last position; the
    // table's zero there is not a distance, so the fields stay empty.
    if (i < kTableSize - 1) {
      csv.Field(sunDistance[i]);
      csv.Field(focusDistance[i]);
      csv.Field(directrixDistance[i]);
    } else {
      csv.EmptyField();
      csv.EmptyField();
      csv.EmptyField();
    }
    csv.EndRow();
  }
  // Flushes and closes standard output. The status is kExitOk when the reader left early, and
  // kExitWriteFailed for any other write failure.
  return out.Finish();
}

}  // namespace

// A command with no options of its own: RunTables is its whole action.
ExportCommand AddTablesCommand(CLI::App& tool) {
  CLI::App* app = tool.add_subcommand(
      "tables",
      "the orbit tables as CSV: positions, velocities, distances\n\n"
      "  Integrates the orbit from its fixed initial conditions and writes the\n"
      "  tables to standard output as CSV: a header line, then one row for each\n"
      "  entry 0 to 599:\n"
      "    index,x,y,vx,vy,sun_distance,focus_distance,directrix_distance\n"
      "  x, y: position; vx, vy: velocity; the distances are from the attracting\n"
      "  centre (first focus), from the second focus and from the directrix.\n"
      "  Values have nine significant digits, enough to read back the exact\n"
      "  single-precision numbers. The distances of entry 599 are never computed\n"
      "  by the orbit model, so its last three fields are empty.\n");
  return {app, RunTables};
}

}  // namespace kelvane_export
