// The shape of the integrated orbit: where it crosses the axes, the extremes
// of the distances, the near-constant focal sum and eccentricity ratio, and
// that the path does not close inside the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "orbit/orbit.h"
#include "tests/orbit/orbit_test_support.h"

namespace {

constexpr int kLast = kTableSize - 1;
constexpr double kPi = 3.14159265358979323846;

class OrbitShape : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureOrbitSimulated(); }
};

// Values given to six significant digits: within half a unit of the last one.
void ExpectToDigits(double actual, double shown, double lastDigit, const char* what) {
  EXPECT_LE(std::fabs(actual - shown), 0.5 * lastDigit) << what << " is " << actual;
}

template <typename Value>
int IndexOfMin(int count, Value value) {
  int best = 0;
  for (int i = 1; i < count; ++i) {
    if (value(i) < value(best)) best = i;
  }
  return best;
}

template <typename Value>
int IndexOfMax(int count, Value value) {
  return IndexOfMin(count, [&](int i) { return -value(i); });
}

TEST_F(OrbitShape, BodyCrossesTheAxesWhereExpected) {
  for (int i = 0; i < kTableSize; ++i) {
    EXPECT_EQ(trajectory[i].x < 0.0f, i >= 420 && i <= 484) << "x of entry " << i;
    EXPECT_EQ(trajectory[i].y < 0.0f, i >= 452) << "y of entry " << i;
  }
}

// Counter-clockwise at every step, 325.2 degrees in all.
TEST_F(OrbitShape, BodyTurnsCounterClockwise) {
  for (int i = 0; i < kLast; ++i) {
    const double cross = double(trajectory[i].x) * trajectory[i + 1].y -
                         double(trajectory[i].y) * trajectory[i + 1].x;
    EXPECT_GT(cross, 0.0) << "step " << i;
  }
  const double sweep = std::atan2(trajectory[kLast].y, trajectory[kLast].x) * 180.0 / kPi + 360.0;
  ExpectToDigits(sweep, 325.2, 0.1, "sweep in degrees");
}

TEST_F(OrbitShape, DistanceExtremesAtApoapsisAndPeriapsis) {
  const auto sun = [](int i) { return double(sunDistance[i]); };
  const auto focus = [](int i) { return double(focusDistance[i]); };
  const auto directrix = [](int i) { return double(directrixDistance[i]); };

  EXPECT_EQ(IndexOfMin(kLast, sun), 452);
  ExpectToDigits(sunDistance[452], 0.714684, 1e-6, "minimum sunDistance");
  EXPECT_EQ(IndexOfMax(kLast, sun), 0);
  EXPECT_EQ(IndexOfMin(kLast, focus), 0);
  EXPECT_EQ(IndexOfMax(kLast, focus), 452);
  ExpectToDigits(focusDistance[452], 5.01054, 1e-5, "maximum focusDistance");
  EXPECT_EQ(IndexOfMin(kLast, directrix), 0);
  EXPECT_EQ(IndexOfMax(kLast, directrix), 452);
  ExpectToDigits(directrixDistance[452], 6.64651, 1e-5, "maximum directrixDistance");
  for (int i = 0; i < kLast; ++i) {
    EXPECT_GT(directrixDistance[i], 0.0f) << "entry " << i;
  }
}

// On an ellipse the focal sum is the major axis (40/7) and focus over
// directrix distance the eccentricity (0.75); the rounded constants of the
// second focus and directrix keep both near those values.
TEST_F(OrbitShape, FocalSumAndRatioStayNearlyConstant) {
  const auto sum = [](int i) { return double(sunDistance[i]) + focusDistance[i]; };
  const auto ratio = [](int i) { return double(focusDistance[i]) / directrixDistance[i]; };

  const int sumMin = IndexOfMin(kLast, sum);
  const int sumMax = IndexOfMax(kLast, sum);
  ExpectToDigits(sum(sumMin), 5.70320, 1e-5, "minimum focal sum");
  ExpectToDigits(sum(sumMax), 5.72781, 1e-5, "maximum focal sum");
  EXPECT_NEAR(sumMin, 38, 2);
  EXPECT_NEAR(sumMax, 565, 2);

  EXPECT_EQ(IndexOfMin(kLast, ratio), 451);
  EXPECT_EQ(IndexOfMax(kLast, ratio), 598);
  ExpectToDigits(ratio(451), 0.753858, 1e-6, "minimum ratio");
  ExpectToDigits(ratio(598), 0.757884, 1e-6, "maximum ratio");
}

TEST_F(OrbitShape, CoordinateExtremes) {
  const auto x = [](int i) { return double(trajectory[i].x); };
  const auto y = [](int i) { return double(trajectory[i].y); };
  EXPECT_EQ(IndexOfMin(kTableSize, x), 452);
  EXPECT_EQ(IndexOfMax(kTableSize, x), 0);
  EXPECT_EQ(IndexOfMin(kTableSize, y), 570);
  EXPECT_EQ(IndexOfMax(kTableSize, y), 334);
  ExpectToDigits(x(452), -0.714513, 1e-6, "minimum x");
  ExpectToDigits(y(570), -1.89421, 1e-5, "minimum y");
  ExpectToDigits(y(334), 1.88770, 1e-5, "maximum y");
}

// Steps are shortest at the slow start and longest at the periapsis; from the
// second move on each position is the previous one plus dt times the velocity
// it arrives with, up to rounding.
TEST_F(OrbitShape, MovesFollowTheStoredVelocities) {
  const auto stepLength = [](int i) {
    return std::hypot(double(trajectory[i + 1].x) - trajectory[i].x,
                      double(trajectory[i + 1].y) - trajectory[i].y);
  };
  EXPECT_EQ(IndexOfMin(kLast, stepLength), 0);
  EXPECT_EQ(IndexOfMax(kLast, stepLength), 451);
  ExpectToDigits(stepLength(0), 0.0075, 1e-4, "first step");
  ExpectToDigits(stepLength(451), 0.0525, 1e-4, "periapsis step");

  for (int i = 1; i < kLast; ++i) {
    EXPECT_NEAR(trajectory[i + 1].x, trajectory[i].x + timeStep * velocity[i + 1].x, 3e-6) << i;
    EXPECT_NEAR(trajectory[i + 1].y, trajectory[i].y + timeStep * velocity[i + 1].y, 3e-6) << i;
  }
}

// The closure rule of the playback (both squared differences from the start
// below 0.03 after entry 100) is never met inside the table.
TEST_F(OrbitShape, OrbitDoesNotCloseInsideTheTable) {
  for (int i = 101; i < kTableSize; ++i) {
    const double dx = double(trajectory[i].x) - trajectory[0].x;
    const double dy = double(trajectory[i].y) - trajectory[0].y;
    EXPECT_GE(std::max(dx * dx, dy * dy), 0.555) << "entry " << i;
  }
}

}  // namespace
