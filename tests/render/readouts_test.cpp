// The six read-out values of a frame: their precision, the step read-out's
// edge cases, the last entry's true distances, and the ends of the tables.
#include "render/readouts.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "orbit/orbit.h"
#include "render/digits.h"
#include "tests/orbit/orbit_test_support.h"

namespace {

std::string Shown(float value)
{
    char cells[kDigitCells + 1];
    DescribeReadout(value, cells);
    return cells;
}

// The values as the read-out table defines them: formed in double from the
// single-precision distances, rounded to single once.
FrameReadouts Expected(int i, float sun, float focus, float directrix)
{
    FrameReadouts r;
    r.sunTimes10 = float(double(sun) * 10.0);
    r.focusTimes10 = float(double(focus) * 10.0);
    r.directrixTimes10 = float(double(directrix) * 10.0);
    r.focalSumTimes10 = float((double(focus) + double(sun)) * 10.0);
    r.ratioTimes100 = float(double(focus) / double(directrix) * 100.0);
    r.stepOver100 = float(double(i) * double(0.01f));
    return r;
}

void ExpectSameBits(const FrameReadouts& actual, const FrameReadouts& expected)
{
    EXPECT_EQ(FloatBits(actual.sunTimes10), FloatBits(expected.sunTimes10));
    EXPECT_EQ(FloatBits(actual.focusTimes10), FloatBits(expected.focusTimes10));
    EXPECT_EQ(FloatBits(actual.directrixTimes10), FloatBits(expected.directrixTimes10));
    EXPECT_EQ(FloatBits(actual.focalSumTimes10), FloatBits(expected.focalSumTimes10));
    EXPECT_EQ(FloatBits(actual.ratioTimes100), FloatBits(expected.ratioTimes100));
    EXPECT_EQ(FloatBits(actual.stepOver100), FloatBits(expected.stepOver100));
}

class Readouts : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureOrbitSimulated(); }
};

TEST_F(Readouts, EveryPlaybackEntryFromTheTablesInDoubleRoundedOnce)
{
    for (int i = 1; i <= 598; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        ExpectSameBits(ComputeReadouts(i), Expected(i, sunDistance[i], focusDistance[i], directrixDistance[i]));
    }
}

// Entry 1, the first frame's read-outs: the sun distance x 10 is 49.99983
// and shows 4999; rounding the sum to single before the x 10 would differ.
TEST_F(Readouts, FirstFrameShowsTheStartingDistances)
{
    const FrameReadouts r = ComputeReadouts(1);
    EXPECT_EQ(Shown(r.sunTimes10), "4999");
    EXPECT_NEAR(r.sunTimes10, 49.99983f, 1e-4);
    EXPECT_EQ(Shown(r.stepOver100), "0000");
}

// i * 0.01f often lies just below i / 100 and the read-out truncates.
TEST_F(Readouts, StepReadoutTruncatesTheSinglePrecisionProduct)
{
    const struct {
        int index;
        const char* shown;
    } cases[] = {{1, "0000"}, {2, "0001"}, {7, "0007"}, {50, "0050"}, {100, "0100"},
                 {101, "0100"}, {598, "0598"}, {599, "0598"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.index));
        EXPECT_EQ(Shown(ComputeReadouts(c.index).stepOver100), c.shown);
    }
    EXPECT_EQ(FloatBits(ComputeReadouts(1).stepOver100), FloatBits(0.0099999998f));
}

// The tables hold no distances for entry 599; the read-outs form them from
// its position exactly as the model forms the others, so the last frame shows
// true values, close to those of 598, and the tables stay as they are.
TEST_F(Readouts, LastEntryShowsTrueDistancesAndLeavesTheTablesAlone)
{
    ASSERT_EQ(sunDistance[599], 0.0f);
    ASSERT_EQ(focusDistance[599], 0.0f);
    ASSERT_EQ(directrixDistance[599], 0.0f);

    const OrbitDistances d = DistancesOf(trajectory[599]);
    const FrameReadouts last = ComputeReadouts(599);
    ExpectSameBits(last, Expected(599, d.sun, d.focus, d.directrix));

    // Independent sense checks from the position itself.
    const double x = trajectory[599].x, y = trajectory[599].y;
    EXPECT_NEAR(last.sunTimes10, 10.0 * std::hypot(x, y), 1e-4);
    EXPECT_NEAR(last.focusTimes10, 10.0 * std::hypot(x - 4.296, y), 1e-4);
    EXPECT_NEAR(last.directrixTimes10, 10.0 * (5.932 - x), 1e-4);
    const FrameReadouts before = ComputeReadouts(598);
    EXPECT_NEAR(last.focalSumTimes10, before.focalSumTimes10, 0.01);
    EXPECT_NEAR(last.ratioTimes100, before.ratioTimes100, 0.05);
    EXPECT_NE(Shown(last.sunTimes10), "0000");
    EXPECT_NE(Shown(last.ratioTimes100), "0000");

    EXPECT_EQ(sunDistance[599], 0.0f);
    EXPECT_EQ(focusDistance[599], 0.0f);
    EXPECT_EQ(directrixDistance[599], 0.0f);
}

// No index reads outside the tables: below 0 reads entry 0, past 599 reads 599.
TEST_F(Readouts, IndicesOutsideTheTablesTakeTheNearestEnd)
{
    ExpectSameBits(ComputeReadouts(-1), ComputeReadouts(0));
    ExpectSameBits(ComputeReadouts(600), ComputeReadouts(599));
    ExpectSameBits(ComputeReadouts(1 << 30), ComputeReadouts(599));
}

// A zero directrix distance (a table not filled yet) gives a ratio of 0, not
// a division by zero.
TEST_F(Readouts, ZeroDirectrixDistanceGivesZeroRatio)
{
    const float saved = directrixDistance[5];
    directrixDistance[5] = 0.0f;
    const FrameReadouts r = ComputeReadouts(5);
    directrixDistance[5] = saved;
    EXPECT_EQ(r.ratioTimes100, 0.0f);
    EXPECT_EQ(r.directrixTimes10, 0.0f);
}

TEST_F(Readouts, ValuesInDrawingOrder)
{
    const FrameReadouts r = ComputeReadouts(123);
    float values[kReadoutCount];
    ReadoutValues(r, values);
    const float expected[kReadoutCount] = {r.sunTimes10,      r.focusTimes10,  r.directrixTimes10,
                                           r.focalSumTimes10, r.ratioTimes100, r.stepOver100};
    for (int k = 0; k < kReadoutCount; ++k) EXPECT_EQ(FloatBits(values[k]), FloatBits(expected[k]));
}

}  // namespace
