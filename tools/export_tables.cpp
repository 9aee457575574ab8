// kelvane-export tables: the orbit tables as CSV on standard output.
#include "orbit/orbit.h"
#include "tools/export.h"

int RunTablesCommand(const ExportArguments& arguments) {
  if (const int status = ExpectNoArguments("tables", arguments); status != kExitOk) return status;

  InitOrbitParameters();
  SimulateOrbit();

  OutputStream out(stdout, "standard output");
  CsvWriter csv(out);
  csv.Header({"index", "x", "y", "vx", "vy", "sun_distance", "focus_distance",
              "directrix_distance"});
  for (int i = 0; i < kTableSize && !out.Failed(); ++i) {
    csv.Field(i);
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
  return out.Finish();
}
