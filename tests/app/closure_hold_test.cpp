// The closure hold: after entry 100, a tick that finds the body back within
// the threshold of its start (squared difference under 0.03, in x and then in
// y) holds the playback there. Entries just inside and just outside the
// threshold, in each axis alone, tell the threshold to a few percent.
#include <gtest/gtest.h>

#include <cmath>

#include "orbit/orbit.h"
#include "tests/app/scenario.h"

namespace {

using namespace app_test;

struct NearStart {
  const char* name;
  double dxSquared, dySquared;  // of entry 150 from entry 0
  bool held;
};

void PrintTo(const NearStart& c, std::ostream* os) { *os << c.name; }

class ClosureHold : public testing::TestWithParam<NearStart> {};

// The circle orbit comes back to its start only at entries 150, 300 and 450;
// entry 150 is moved off the start by the case's differences.
TEST_P(ClosureHold, HoldsOnlyWithinTheThreshold) {
  const NearStart c = GetParam();
  const std::vector<Step> steps = {
      {14950, Do::kNothing, 150, 0, 150},
      // The tick at 15000 finds entry 150 near the start, or not.
      {15050, Do::kNothing, c.held ? 150 : 151, 0, c.held ? 150 : 151},
      {15650, Do::kNothing, c.held ? 150 : 157, 0, c.held ? 150 : 157},
  };
  ProgramOutcome out = RunProgram(SmallScreen(), [&] {
    headless::At(50, [c] {
      Perform(Do::kCircleOrbit);
      trajectory[150].x = static_cast<float>(trajectory[0].x + std::sqrt(c.dxSquared));
      trajectory[150].y = static_cast<float>(trajectory[0].y + std::sqrt(c.dySquared));
    });
    ScheduleSteps(steps);
    headless::At(15700, [] { Perform(Do::kEscape); });
  });
  ExpectSteps(out, steps);
  ExpectCleanReturn(out);
}

INSTANTIATE_TEST_SUITE_P(
    Threshold, ClosureHold,
    testing::Values(NearStart{"XJustInside", 0.0295, 0.0, true}, NearStart{"XJustOutside", 0.0305, 0.0, false},
                    NearStart{"YJustInside", 0.0, 0.0295, true}, NearStart{"YJustOutside", 0.0, 0.0305, false},
                    NearStart{"BothJustInside", 0.0295, 0.0295, true}),
    [](const testing::TestParamInfo<NearStart>& param) { return std::string(param.param.name); });

}  // namespace
