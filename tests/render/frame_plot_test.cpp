// One frame in GL feedback mode, with a projection under which window
// coordinates equal drawing coordinates: the exact points, lines, read-outs
// and spheres RenderFrame hands to OpenGL, their order, kinds and colours, and
// the advance of frameIndex (also at and past the end of the tables).
#include "render/frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orbit/orbit.h"
#include "playback/playback_state.h"
#include "render/digits.h"
#include "render/readouts.h"
#include "render/scene.h"
#include "tests/orbit/orbit_test_support.h"
#include "tests/render/frame_handles.h"
#include "tests/support/feedback_capture.h"
#include "tests/support/offscreen_context.h"

namespace {

using kelvane_test::CaptureFeedback;
using kelvane_test::DescribePrimitives;
using kelvane_test::FeedbackPrimitive;
using kelvane_test::FeedbackVertex;
using kelvane_test::PrimitiveKind;

struct Rgb {
    float r, g, b;
};

// The plot's colours and places, written out here from the decimals.
constexpr Rgb kCentreColour = {0.1f, 0.9f, 0.9f};
constexpr Rgb kTraceColour = {0.9f, 0.4f, 0.4f};
constexpr Rgb kMarkerColour = {0.8f, 0.4f, 0.8f};
constexpr Rgb kConstructionColour = {0.3f, 0.9f, 0.4f};
constexpr Rgb kAxisColour = {0.5f, 0.6f, 0.7f};
constexpr Rgb kDigitColour = {0.8f, 0.9f, 0.1f};

constexpr float kThird = 0.33333334f;         // the single-precision 1/3
constexpr float kMarkerX = 1.3000001f;        // 3.9 * 1/3 in single precision
constexpr float kDirectrixX = 2.2166667f;     // 6.65 * 1/3 in single precision

struct Place {
    float x, y;
};
const Place kReadoutPlaces[6] = {{-0.2f, 1.3f}, {-0.2f, 1.1f}, {-0.2f, 0.9f},
                                 {1.0f, 1.3f},  {1.0f, 0.9f},  {0.8f, -1.5f}};

Place DrawnPosition(int entry)
{
    return {trajectory[entry].x * kThird, trajectory[entry].y * kThird};
}

// A frame's primitives in the order drawn: three point batches, five single
// segments, the read-out strips, then the two spheres' polygons.
struct FrameParts {
    std::vector<FeedbackPrimitive> centre, trace, marker, lines, readouts, spheres;
};

bool IsLine(const FeedbackPrimitive& p)
{
    return p.kind == PrimitiveKind::Line || p.kind == PrimitiveKind::LineReset;
}

// Points up to the first line are the centre, the trace and the marker; the
// first five segments are the plot's lines; line segments after them, up to
// the first polygon, are the read-outs.
::testing::AssertionResult SplitFrame(const std::vector<FeedbackPrimitive>& all, FrameParts* parts)
{
    size_t i = 0;
    std::vector<FeedbackPrimitive> points;
    while (i < all.size() && all[i].kind == PrimitiveKind::Point) points.push_back(all[i++]);
    if (points.size() < 3) return ::testing::AssertionFailure() << "fewer than three points";
    parts->centre.assign(points.begin(), points.begin() + 1);
    parts->trace.assign(points.begin() + 1, points.end() - 1);
    parts->marker.assign(points.end() - 1, points.end());
    while (i < all.size() && IsLine(all[i]) && parts->lines.size() < 5) parts->lines.push_back(all[i++]);
    while (i < all.size() && IsLine(all[i])) parts->readouts.push_back(all[i++]);
    while (i < all.size() && all[i].kind == PrimitiveKind::Polygon) parts->spheres.push_back(all[i++]);
    if (i != all.size()) {
        return ::testing::AssertionFailure() << "unexpected " << kelvane_test::PrimitiveKindName(all[i].kind)
                                             << " at primitive " << i;
    }
    return ::testing::AssertionSuccess();
}

void ExpectVertex(const FeedbackVertex& v, float x, float y, Rgb colour)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, 0.5f);  // the drawing plane z = 0
    EXPECT_EQ(v.r, colour.r);
    EXPECT_EQ(v.g, colour.g);
    EXPECT_EQ(v.b, colour.b);
    EXPECT_EQ(v.a, 1.0f);
}

void ExpectPoint(const FeedbackPrimitive& p, float x, float y, Rgb colour)
{
    ASSERT_EQ(p.kind, PrimitiveKind::Point);
    ASSERT_EQ(p.vertices.size(), 1u);
    ExpectVertex(p.vertices[0], x, y, colour);
}

// Each of the plot's lines is its own GL_LINES batch: a line primitive's first
// segment (LineReset in OpenGL, Line in Mesa's software renderer).
void ExpectSegment(const FeedbackPrimitive& p, Place from, Place to, Rgb colour)
{
    ASSERT_TRUE(IsLine(p));
    ASSERT_EQ(p.vertices.size(), 2u);
    ExpectVertex(p.vertices[0], from.x, from.y, colour);
    ExpectVertex(p.vertices[1], to.x, to.y, colour);
}

class FrameFeedback : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureOrbitSimulated(); }

    void SetUp() override
    {
        InitScene();                              // the lights and their colours
        kelvane_test::SetExactWindowMapping(4);  // the plot spans x -1 to 3, y -3 to 3
        PrepareFrameHandles();
    }

    void TearDown() override { ReleaseFrameHandles(); }

    std::vector<FeedbackPrimitive> CaptureFrame(int startIndex)
    {
        frameIndex = startIndex;
        return CaptureFeedback([] { RenderFrame(); });
    }

    // The polygons of one sphere drawn on its own, for counting.
    static size_t SpherePolygons(double radius, int slices, int stacks)
    {
        GLUquadric* quadric = gluNewQuadric();
        const size_t count = CaptureFeedback([&] { gluSphere(quadric, radius, slices, stacks); }).size();
        gluDeleteQuadric(quadric);
        return count;
    }

    kelvane_test::OffscreenContext gl_{64, 64};
};

TEST_F(FrameFeedback, SingleFloatConstantsOfThePlot)
{
    EXPECT_EQ(FloatBits(kDrawScale), FloatBits(kThird));
    EXPECT_EQ(FloatBits(kThird), 0x3EAAAAABu);
    // The marker is the float just above 1.3, not the float 1.3 itself.
    EXPECT_EQ(FloatBits(kMarkerX), FloatBits(1.3f) + 1);
    EXPECT_EQ(FloatBits(kSecondFocusMarkerX), FloatBits(kMarkerX));
    EXPECT_EQ(FloatBits(kDirectrixLineX), FloatBits(kDirectrixX));
}

// Frames from the first, a middle and the last drawable entry: the points,
// the lines from the current position (one entry beyond the trace) and the
// advance by one.
TEST_F(FrameFeedback, DrawsThePlotFromTheTablesAndAdvances)
{
    for (int f : {0, 1, 250, 597, 598}) {
        SCOPED_TRACE("frame drawn from " + std::to_string(f));
        const auto all = CaptureFrame(f);
        EXPECT_EQ(frameIndex, f + 1);

        FrameParts parts;
        ASSERT_TRUE(SplitFrame(all, &parts)) << DescribePrimitives(all);
        ExpectPoint(parts.centre[0], 0.0f, 0.0f, kCentreColour);
        ASSERT_EQ(parts.trace.size(), size_t(f) + 1);
        for (int k = 0; k <= f; ++k) {
            SCOPED_TRACE("trace point " + std::to_string(k));
            const Place p = DrawnPosition(k);
            ExpectPoint(parts.trace[size_t(k)], p.x, p.y, kTraceColour);
        }
        ExpectPoint(parts.marker[0], kMarkerX, 0.0f, kMarkerColour);

        const Place body = DrawnPosition(f + 1);
        ASSERT_EQ(parts.lines.size(), 5u);
        ExpectSegment(parts.lines[0], body, {kDirectrixX, body.y}, kConstructionColour);
        ExpectSegment(parts.lines[1], body, {0.0f, 0.0f}, kConstructionColour);
        ExpectSegment(parts.lines[2], body, {kMarkerX, 0.0f}, kConstructionColour);
        ExpectSegment(parts.lines[3], {-1.0f, 0.0f}, {3.0f, 0.0f}, kAxisColour);
        ExpectSegment(parts.lines[4], {kDirectrixX, -3.0f}, {kDirectrixX, 3.0f}, kAxisColour);

        ASSERT_FALSE(parts.readouts.empty());
        for (const FeedbackPrimitive& segment : parts.readouts) {
            for (const FeedbackVertex& v : segment.vertices) {
                EXPECT_EQ(v.r, kDigitColour.r);
                EXPECT_EQ(v.g, kDigitColour.g);
                EXPECT_EQ(v.b, kDigitColour.b);
            }
        }
    }
}

// The read-out strips are exactly those of DrawNumber with the values of
// ComputeReadouts for the entry after the advance, at the six places.
TEST_F(FrameFeedback, DrawsExactlyTheComputedReadouts)
{
    for (int f : {0, 1, 99, 100, 400, 598}) {
        SCOPED_TRACE("frame drawn from " + std::to_string(f));
        FrameParts parts;
        ASSERT_TRUE(SplitFrame(CaptureFrame(f), &parts));

        float values[kReadoutCount];
        ReadoutValues(ComputeReadouts(f + 1), values);
        const auto expected = CaptureFeedback([&] {
            for (int k = 0; k < kReadoutCount; ++k) {
                DrawNumber(values[k], kReadoutPlaces[k].x, kReadoutPlaces[k].y, 0.04f);
            }
        });
        ASSERT_EQ(parts.readouts.size(), expected.size()) << DescribePrimitives(parts.readouts);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("read-out segment " + std::to_string(i));
            ASSERT_EQ(parts.readouts[i].vertices.size(), 2u);
            for (size_t j = 0; j < 2; ++j) {
                EXPECT_EQ(parts.readouts[i].vertices[j].x, expected[i].vertices[j].x);
                EXPECT_EQ(parts.readouts[i].vertices[j].y, expected[i].vertices[j].y);
            }
        }
    }
}

// The step read-out of the frame drawn from 0 shows 0000 (1 * 0.01f lies just
// below 0.01): its cells are four boxes of five vertices at (0.8, -1.5).
TEST_F(FrameFeedback, FirstFrameStepReadoutShowsFourZeros)
{
    FrameParts parts;
    ASSERT_TRUE(SplitFrame(CaptureFrame(0), &parts));
    const auto strips = kelvane_test::LineStrips(parts.readouts);
    ASSERT_GE(strips.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const auto& box = strips[strips.size() - 4 + k];
        ASSERT_EQ(box.size(), 5u);
        const float left = 0.8f + 0.04f * (4.0f * float(k));
        EXPECT_NEAR(box[0].x, left, 1e-6);
        EXPECT_EQ(box[0].y, -1.5f);
        EXPECT_EQ(box[4].x, box[0].x);
        EXPECT_EQ(box[4].y, box[0].y);
    }
}

// The spheres come last, lit: the sun's polygons around the origin within
// radius 0.1, the body's around the current position within 0.07, each as
// many as gluSphere gives for its slices and stacks.
TEST_F(FrameFeedback, DrawsTheSunAtTheCentreAndTheBodyAtTheCurrentPosition)
{
    const size_t sunCount = SpherePolygons(0.1, 20, 8);
    const size_t planetCount = SpherePolygons(0.07, 15, 8);
    ASSERT_NE(sunCount, SpherePolygons(0.1, 15, 8));  // the counts tell slices apart

    for (int f : {0, 300, 598}) {
        SCOPED_TRACE("frame drawn from " + std::to_string(f));
        FrameParts parts;
        ASSERT_TRUE(SplitFrame(CaptureFrame(f), &parts));
        ASSERT_EQ(parts.spheres.size(), sunCount + planetCount);

        const Place body = DrawnPosition(f + 1);
        struct Sphere {
            size_t first, count;
            Place centre;
            float radius;
        };
        const Sphere spheres[] = {{0, sunCount, {0.0f, 0.0f}, 0.1f},
                                  {sunCount, planetCount, body, 0.07f}};
        for (const Sphere& s : spheres) {
            float farthest = 0.0f;
            bool shaded = false;  // lighting on: the colours vary over the surface
            const FeedbackVertex& first = parts.spheres[s.first].vertices[0];
            for (size_t i = s.first; i < s.first + s.count; ++i) {
                for (const FeedbackVertex& v : parts.spheres[i].vertices) {
                    const float d = std::hypot(v.x - s.centre.x, v.y - s.centre.y);
                    farthest = std::max(farthest, d);
                    shaded = shaded || v.r != first.r || v.g != first.g;
                }
            }
            EXPECT_NEAR(farthest, s.radius, 1e-5);
            EXPECT_TRUE(shaded) << DescribePrimitives({parts.spheres.begin() + long(s.first), parts.spheres.begin() + long(s.first + 3)});
        }
    }
}

// At and past the end of the tables a frame draws the frame from 598 again,
// bit for bit (its trace, lines, read-outs of entry 599 and spheres), and
// leaves frameIndex at 599.
TEST_F(FrameFeedback, FrameAtOrPastTheEndRepeatsTheLastFrame)
{
    const auto last = CaptureFrame(598);
    ASSERT_EQ(frameIndex, 599);
    for (int start : {599, 600, 1000}) {
        SCOPED_TRACE("frame asked for at " + std::to_string(start));
        const auto again = CaptureFrame(start);
        EXPECT_EQ(frameIndex, 599);
        ASSERT_EQ(DescribePrimitives(again), DescribePrimitives(last));
    }
}

// Frame after frame, whatever asks for them: one entry per frame up to 599,
// then 599 stays.
TEST_F(FrameFeedback, EveryFrameAdvancesByOneUntilTheEnd)
{
    frameIndex = 0;
    for (int expected = 1; expected <= 599; ++expected) {
        RenderFrame();
        ASSERT_EQ(frameIndex, expected);
    }
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(frameIndex, 599);
}

// Without a current context there is nothing to draw into: no advance.
TEST(FrameWithoutContext, DrawsNothingAndKeepsTheIndex)
{
    EnsureOrbitSimulated();
    frameIndex = 42;
    RenderFrame();
    EXPECT_EQ(frameIndex, 42);
    frameIndex = 0;
}

}  // namespace
