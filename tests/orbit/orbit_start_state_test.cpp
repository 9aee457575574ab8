// Before the integration runs: every table and initial condition is zero.
// This executable never calls SimulateOrbit, so the tables it sees are the
// program's start state whatever order its tests run in.
#include <gtest/gtest.h>

#include <type_traits>

#include "orbit/orbit.h"
#include "tests/orbit/orbit_test_support.h"

namespace {

static_assert(std::is_same_v<decltype(startX), float>);
static_assert(std::is_same_v<decltype(startY), float>);
static_assert(std::is_same_v<decltype(startVX), double>);
static_assert(std::is_same_v<decltype(startVY), double>);
static_assert(std::is_same_v<decltype(timeStep), double>);
static_assert(std::is_same_v<decltype(trajectory), Vec2f[kTableSize]>);
static_assert(std::is_same_v<decltype(velocity), Vec2f[kTableSize]>);
static_assert(std::is_same_v<decltype(sunDistance), float[kTableSize]>);
static_assert(std::is_same_v<decltype(focusDistance), float[kTableSize]>);
static_assert(std::is_same_v<decltype(directrixDistance), float[kTableSize]>);
static_assert(kTableSize == 600);

int NonZeroTableEntries() {
  int count = 0;
  for (int i = 0; i < kTableSize; ++i) {
    count += FloatBits(trajectory[i].x) != 0 || FloatBits(trajectory[i].y) != 0;
    count += FloatBits(velocity[i].x) != 0 || FloatBits(velocity[i].y) != 0;
    count += FloatBits(sunDistance[i]) != 0;
    count += FloatBits(focusDistance[i]) != 0;
    count += FloatBits(directrixDistance[i]) != 0;
  }
  return count;
}

TEST(OrbitStartState, ZeroUntilInitialisedThenOnlyInitialConditionsSet) {
  EXPECT_EQ(NonZeroTableEntries(), 0);
  EXPECT_EQ(startX, 0.0f);
  EXPECT_EQ(startY, 0.0f);
  EXPECT_EQ(startVX, 0.0);
  EXPECT_EQ(startVY, 0.0);
  EXPECT_EQ(timeStep, 0.0);

  InitOrbitParameters();
  EXPECT_EQ(startX, 5.0f);
  EXPECT_EQ(FloatBits(startY), 0u);
  EXPECT_EQ(startVX, 0.0);
  EXPECT_EQ(startVY, 0.005);  // the double 0.005, not its single-precision value
  EXPECT_EQ(timeStep, 1.5);
  EXPECT_EQ(NonZeroTableEntries(), 0) << "InitOrbitParameters must not touch the tables";
}

}  // namespace
