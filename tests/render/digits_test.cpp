// Vector digit read-outs, on real OpenGL: the digit split, and in GL feedback
// mode the exact line strips, positions and colour that come back.
#include "render/digits.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/feedback_capture.h"
#include "tests/support/offscreen_context.h"

namespace {

using kelvane_test::CaptureFeedback;
using kelvane_test::DescribePrimitives;
using kelvane_test::FeedbackPrimitive;
using kelvane_test::PrimitiveKind;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The font, written out independently of the drawing code: each digit's
// polyline in glyph units, in drawing order.
struct GlyphPoint {
    float gx, gy;
};
const std::vector<GlyphPoint> kFont[10] = {
    {{0, 0}, {0, 4}, {3, 4}, {3, 0}, {0, 0}},
    {{1, 2}, {3, 4}, {3, -0.15f}},
    {{0, 3}, {0, 4}, {3, 4}, {3, 3}, {0, 1}, {0, 0}, {3, 0}, {3, 1}},
    {{0, 3}, {0, 4}, {3, 4}, {1, 2}, {3, 2}, {3, 0}, {0, 0}, {0, 1}},
    {{2, 4.1f}, {0, 2}, {3, 2}, {3, 4}, {3, 0}},
    {{0, 1}, {0, 0}, {3, 0}, {3, 2}, {0, 2}, {1, 4}, {3, 4}, {3, 3}},
    {{0, 1}, {1, 2}, {3, 2}, {3, 0}, {0, 0}, {0, 3}, {1, 4}, {3, 4}, {3, 3}},
    {{0, 3}, {0, 4}, {3, 4}, {3, 3}, {0, 0}},
    {{0, 3}, {0, 4}, {3, 4}, {3, 3}, {0, 1}, {0, 0}, {3, 0}, {3, 1}, {0, 3}},
    {{0, 1}, {0, 0}, {2, 0}, {3, 1}, {3, 4}, {0, 4}, {0, 2}, {2, 2}, {3, 3}},
};

struct ReadoutCase {
    float value;
    int64_t digits[4];
    const char* cells;  // what each cell shows, ' ' for empty
};

// Expected digit values, worked out by hand (and, for the large values, with
// exact rational arithmetic including the rounding of value * 0.1 in double).
const ReadoutCase kReadouts[] = {
    {0.0f, {0, 0, 0, 0}, "0000"},
    {-0.0f, {0, 0, 0, 0}, "0000"},
    {49.99983f, {4, 9, 9, 9}, "4999"},
    {12.345f, {1, 2, 3, 4}, "1234"},
    {72.0f, {7, 2, 0, 0}, "7200"},
    {56.785f, {5, 6, 7, 8}, "5678"},
    {99.999f, {9, 9, 9, 9}, "9999"},
    // The products are taken in double from the float: 5.99f is 5.9899998,
    // 0.7f is 0.69999999 (single-precision products would give 0599, 0070).
    {5.99f, {0, 5, 9, 8}, "0598"},
    {0.7f, {0, 0, 6, 9}, "0069"},
    // Rounding edges: truncated, never rounded to nearest.
    {0.01f, {0, 0, 0, 0}, "0000"},
    {0.02f, {0, 0, 0, 1}, "0001"},
    {0.005f, {0, 0, 0, 0}, "0000"},
    {99.995f, {9, 9, 9, 9}, "9999"},
    {0.15f, {0, 0, 1, 5}, "0015"},
    // 100 and beyond: the tens cell holds 10 or more and stays empty.
    {100.0f, {10, 0, 0, 0}, " 000"},
    {123.4f, {12, 3, 4, 0}, " 340"},
    {-0.5f, {0, 0, -5, 0}, "00 0"},
    {-3.25f, {0, -3, -2, -5}, "0   "},
    {-12.34f, {-1, -2, -3, -4}, "    "},
    {kNaN, {0, 0, 0, 0}, "0000"},
    {kInf, {0, 0, 0, 0}, "0000"},
    {-kInf, {0, 0, 0, 0}, "0000"},
    // Hundredfold within 32 bits, then just beyond: the same rule in 64 bits.
    {21474836.0f, {2147483, 6, 0, 0}, " 600"},
    {21474838.0f, {2147483, 8, 0, 0}, " 800"},
    {-21474838.0f, {-2147483, -8, 0, 0}, "  00"},
    {1e15f, {99999998699110, 4, 0, 0}, " 400"},
    // The largest float whose hundredfold is below 2^63. Here value * 0.1
    // rounds up past the exact tenth, so the units digit comes out -4.
    {92233718306963456.0f, {9223371830696346, -4, 0, 0}, "  00"},
    // Hundredfold at or beyond 2^63: shown as 0000, like a non-finite value.
    {92233726896898048.0f, {0, 0, 0, 0}, "0000"},
    {1e17f, {0, 0, 0, 0}, "0000"},
    {-1e18f, {0, 0, 0, 0}, "0000"},
    {std::numeric_limits<float>::max(), {0, 0, 0, 0}, "0000"},
    {std::numeric_limits<float>::lowest(), {0, 0, 0, 0}, "0000"},
};

TEST(DigitSplit, GivesTheDigitValuesAndCellsOfEachValue)
{
    for (const ReadoutCase& c : kReadouts) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        int64_t digits[kDigitCells] = {-99, -99, -99, -99};
        SplitDigits(c.value, digits);
        for (int k = 0; k < kDigitCells; ++k) {
            EXPECT_EQ(digits[k], c.digits[k]) << "cell " << k;
        }
        char cells[kDigitCells + 1];
        DescribeReadout(c.value, cells);
        EXPECT_STREQ(cells, c.cells);
    }
}

// One expected segment of a line strip as feedback reports it; startsStrip
// marks the first segment of a strip (LineReset in OpenGL's terms).
struct Segment {
    bool startsStrip;
    float x0, y0, x1, y1;
};

float CellX(float x, float scale, int cell, float gx)
{
    return static_cast<float>(double(x) + double(scale) * (4.0 * cell + double(gx)));
}

float CellY(float y, float scale, float gy)
{
    return static_cast<float>(double(y) + double(scale) * double(gy));
}

// An n-vertex line strip comes back from feedback as n - 1 segments.
std::vector<Segment> ExpectedSegments(const char* cells, float x, float y, float scale)
{
    std::vector<Segment> segments;
    for (int k = 0; k < kDigitCells; ++k) {
        if (cells[k] == ' ') {
            continue;
        }
        const std::vector<GlyphPoint>& glyph = kFont[cells[k] - '0'];
        for (size_t i = 1; i < glyph.size(); ++i) {
            segments.push_back({i == 1,
                                CellX(x, scale, k, glyph[i - 1].gx), CellY(y, scale, glyph[i - 1].gy),
                                CellX(x, scale, k, glyph[i].gx), CellY(y, scale, glyph[i].gy)});
        }
    }
    return segments;
}

class DigitsGL : public testing::Test {
protected:
    void SetUp() override
    {
        // Window coordinates equal object coordinates exactly within +-16.
        kelvane_test::SetExactWindowMapping(16);
    }

    std::vector<FeedbackPrimitive> Capture(float value, float x, float y, float scale)
    {
        return CaptureFeedback([&] { DrawNumber(value, x, y, scale); });
    }

    kelvane_test::OffscreenContext gl_{64, 64};
};

void ExpectSegments(const std::vector<FeedbackPrimitive>& primitives, const std::vector<Segment>& expected)
{
    ASSERT_EQ(primitives.size(), expected.size()) << DescribePrimitives(primitives);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "segment " << i << "\n" << DescribePrimitives(primitives));
        const FeedbackPrimitive& p = primitives[i];
        // The first segment of a strip is LineReset in OpenGL and Line in
        // Mesa; any later one is Line.
        if (expected[i].startsStrip) {
            ASSERT_TRUE(p.kind == PrimitiveKind::LineReset || p.kind == PrimitiveKind::Line);
        } else {
            ASSERT_EQ(p.kind, PrimitiveKind::Line);
        }
        ASSERT_EQ(p.vertices.size(), 2u);
        EXPECT_EQ(p.vertices[0].x, expected[i].x0);
        EXPECT_EQ(p.vertices[0].y, expected[i].y0);
        EXPECT_EQ(p.vertices[1].x, expected[i].x1);
        EXPECT_EQ(p.vertices[1].y, expected[i].y1);
        for (const kelvane_test::FeedbackVertex& v : p.vertices) {
            EXPECT_EQ(v.z, 0.5f);  // object z = 0
            EXPECT_EQ(v.r, 0.8f);
            EXPECT_EQ(v.g, 0.9f);
            EXPECT_EQ(v.b, 0.1f);
            EXPECT_EQ(v.a, 1.0f);
        }
    }
}

TEST_F(DigitsGL, DrawsExactlyTheStripsOfTheShownCells)
{
    struct Place {
        float x, y, scale;
    };
    // A large place, and two of the frame's read-out places at scale 0.04,
    // where rounding the position arithmetic to float would move vertices.
    const Place places[] = {{1.0f, 2.0f, 0.5f}, {-0.2f, 1.3f, 0.04f}, {0.8f, -1.5f, 0.04f}};
    for (const Place& place : places) {
        for (const ReadoutCase& c : kReadouts) {
            SCOPED_TRACE(testing::Message() << "value " << c.value << " at (" << place.x << ", " << place.y
                                            << ") scale " << place.scale);
            ExpectSegments(Capture(c.value, place.x, place.y, place.scale),
                           ExpectedSegments(c.cells, place.x, place.y, place.scale));
        }
    }
}

TEST_F(DigitsGL, EveryDigitGlyphInEveryCell)
{
    // 0123, 4567, 8989: each glyph at least once, the strips in cell order.
    const float x = -3.0f;
    const float y = 1.0f;
    const float scale = 0.75f;
    ExpectSegments(Capture(1.23f, x, y, scale), ExpectedSegments("0123", x, y, scale));
    ExpectSegments(Capture(45.675f, x, y, scale), ExpectedSegments("4567", x, y, scale));
    ExpectSegments(Capture(89.895f, x, y, scale), ExpectedSegments("8989", x, y, scale));
}

TEST_F(DigitsGL, ZeroIsAFiveVertexStripNotALoop)
{
    // With x = 1, y = 2, scale 0.5, cell k is the box (1 + 2k, 2) (1 + 2k, 4)
    // (2.5 + 2k, 4) (2.5 + 2k, 2) back to (1 + 2k, 2): four strips of five
    // vertices, four segments each (a loop would add none, a closed strip
    // drawn as a loop would add a fifth, degenerate, segment).
    const auto primitives = Capture(0.0f, 1.0f, 2.0f, 0.5f);
    ASSERT_EQ(primitives.size(), 16u) << DescribePrimitives(primitives);
    const auto strips = kelvane_test::LineStrips(primitives);
    ASSERT_EQ(strips.size(), 4u) << DescribePrimitives(primitives);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(testing::Message() << "cell " << k);
        const float left = 1.0f + 2.0f * k;
        const float right = 2.5f + 2.0f * k;
        const float corners[5][2] = {{left, 2}, {left, 4}, {right, 4}, {right, 2}, {left, 2}};
        ASSERT_EQ(strips[k].size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(strips[k][i].x, corners[i][0]);
            EXPECT_EQ(strips[k][i].y, corners[i][1]);
        }
    }
}

TEST_F(DigitsGL, FourDrawsTheUpperRightEdgeTwice)
{
    // 4 in every cell: five vertices, the last two segments run up the right
    // edge from the middle bar to the top, then down its whole length.
    const auto strips = kelvane_test::LineStrips(Capture(44.445f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(strips.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(testing::Message() << "cell " << k);
        const float right = 4.0f * k + 3.0f;
        const float expected[5][2] = {{4.0f * k + 2.0f, 4.1f}, {4.0f * k, 2}, {right, 2}, {right, 4}, {right, 0}};
        ASSERT_EQ(strips[k].size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(strips[k][i].x, expected[i][0]);
            EXPECT_EQ(strips[k][i].y, expected[i][1]);
        }
    }
}

TEST_F(DigitsGL, PositionsAreRoundedToFloatOnceFromDoubleArithmetic)
{
    // Read-out 1 of the frame at (-0.2, 1.3), scale 0.04: the right edge of
    // the 0 in cell 1 is at 0.079999990761 (float arithmetic: 0.079999998212).
    auto primitives = Capture(0.0f, -0.2f, 1.3f, 0.04f);
    ASSERT_EQ(primitives.size(), 16u);
    EXPECT_EQ(primitives[5].vertices[1].x, 0.07999999076128006f);  // cell 1, (3, 4)
    EXPECT_EQ(primitives[5].vertices[1].y, 1.459999918937683f);

    // The step read-out at (0.8, -1.5): the flag of a 1 in cell 3 starts at
    // x = 1.32000005 (float arithmetic: 1.31999993).
    primitives = Capture(11.115f, 0.8f, -1.5f, 0.04f);  // 1111
    ASSERT_EQ(primitives.size(), 8u) << DescribePrimitives(primitives);
    EXPECT_EQ(primitives[6].vertices[0].x, 1.3200000524520874f);
    EXPECT_EQ(primitives[6].vertices[0].y, -1.4199999570846558f);
}

TEST_F(DigitsGL, GlyphExtentsAtReadoutScale)
{
    // At scale 0.04 the foot of the 1 reaches 0.006 below y, the top of the 4
    // 0.164 above it, and a read-out spans 0.6 from the first cell's origin.
    auto primitives = Capture(41.11f, 0.0f, 0.0f, 0.04f);  // 4111
    float lowest = 0.0f;
    float highest = 0.0f;
    float rightmost = 0.0f;
    for (const FeedbackPrimitive& p : primitives) {
        for (const auto& v : p.vertices) {
            lowest = std::min(lowest, v.y);
            highest = std::max(highest, v.y);
            rightmost = std::max(rightmost, v.x);
        }
    }
    EXPECT_FLOAT_EQ(lowest, -0.006f);
    EXPECT_FLOAT_EQ(highest, 0.164f);
    EXPECT_FLOAT_EQ(rightmost, 0.6f);
}

TEST_F(DigitsGL, SetsWidthAndColourEvenWhenNoCellIsShown)
{
    glLineWidth(4.0f);
    glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
    glEnable(GL_DEPTH_TEST);
    GLfloat modelViewBefore[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelViewBefore);

    const auto primitives = Capture(-12.34f, 1.0f, 1.0f, 0.5f);  // all four cells empty
    EXPECT_TRUE(primitives.empty()) << DescribePrimitives(primitives);

    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.5f);
    GLfloat colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.8f);
    EXPECT_EQ(colour[1], 0.9f);
    EXPECT_EQ(colour[2], 0.1f);
    EXPECT_EQ(colour[3], 1.0f);

    // Nothing else changes: matrix mode, model-view matrix, enables.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat modelViewAfter[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelViewAfter);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(modelViewAfter[i], modelViewBefore[i]);
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
}

TEST_F(DigitsGL, DrawsVisibleStrokesInTheReadoutColour)
{
    // One pixel per unit; the box of a 0 at (4.5, 4.5), scale 3, is 9 x 12
    // pixels with its left edge along the centres of pixel column 4.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawNumber(0.0f, 4.5f, 4.5f, 3.0f);

    const int rowFromTop = 63 - 10;
    const kelvane_test::Rgba8 stroke = gl_.PixelFromTop(4, rowFromTop);
    EXPECT_NEAR(stroke.r, 204, 1);
    EXPECT_NEAR(stroke.g, 230, 1);
    EXPECT_NEAR(stroke.b, 26, 1);
    const kelvane_test::Rgba8 inside = gl_.PixelFromTop(9, rowFromTop);
    EXPECT_EQ(inside.r, 0);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 0);
    // The second cell's box starts 12 pixels further right.
    EXPECT_NEAR(gl_.PixelFromTop(16, rowFromTop).g, 230, 1);
}

}  // namespace
