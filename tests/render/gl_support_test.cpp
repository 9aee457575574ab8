// The offscreen GL support itself: image orientation of the read-back, the
// exactness of the feedback window mapping, and the parsing of feedback.
#include <GL/gl.h>

#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/feedback_capture.h"
#include "tests/support/offscreen_context.h"

namespace {

using kelvane_test::CaptureFeedback;
using kelvane_test::DescribePrimitives;
using kelvane_test::PrimitiveKind;

TEST(OffscreenContext, ReadsPixelsTopRowFirst)
{
    kelvane_test::OffscreenContext gl(8, 4);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 8);
    EXPECT_EQ(viewport[3], 4);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);

    // Black, with a red rectangle over the upper half of the image.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 0);
    glRectf(-1, 0, 1, 1);

    const auto image = gl.ReadPixelsTopFirst();
    ASSERT_EQ(image.size(), 8u * 4u * 4u);
    EXPECT_EQ(image[0], 255);                 // top-left pixel, red
    EXPECT_EQ(image[(3 * 8) * 4], 0);         // bottom-left pixel, black
    EXPECT_EQ(image[(3 * 8) * 4 + 3], 255);   // opaque
    EXPECT_TRUE((gl.PixelFromTop(7, 1) == kelvane_test::Rgba8{255, 0, 0, 255}));
    EXPECT_TRUE((gl.PixelFromTop(7, 2) == kelvane_test::Rgba8{0, 0, 0, 255}));
    EXPECT_THROW(gl.PixelFromTop(8, 0), std::out_of_range);
}

TEST(OffscreenContext, RefusesAnEmptySize)
{
    EXPECT_THROW(kelvane_test::OffscreenContext(0, 10), std::runtime_error);
}

TEST(FeedbackCapture, WindowCoordinatesEqualObjectCoordinates)
{
    kelvane_test::OffscreenContext gl(16, 16);
    kelvane_test::SetExactWindowMapping(64);
    // Values with full mantissas, where any rounding would show.
    const float xs[] = {0.1f, -7.3f, 63.99999f, -0.2f + 0.04f * 7.0f, 1.3000001f};
    const float ys[] = {-0.3f, 1.1f, -63.9999f, 2.2166667f, 1e-7f};
    const auto primitives = CaptureFeedback([&] {
        glBegin(GL_POINTS);
        for (int i = 0; i < 5; ++i) {
            glColor4f(0.1f * i, 0.9f, 0.3f, 0.6f);
            glVertex3f(xs[i], ys[i], 0.0f);
        }
        glEnd();
    });
    ASSERT_EQ(primitives.size(), 5u) << DescribePrimitives(primitives);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(primitives[i].kind, PrimitiveKind::Point);
        const auto& v = primitives[i].vertices.at(0);
        EXPECT_EQ(v.x, xs[i]);
        EXPECT_EQ(v.y, ys[i]);
        EXPECT_EQ(v.z, 0.5f);
        EXPECT_EQ(v.r, 0.1f * i);
        EXPECT_EQ(v.g, 0.9f);
        EXPECT_EQ(v.b, 0.3f);
        EXPECT_EQ(v.a, 0.6f);
    }
    EXPECT_THROW(kelvane_test::SetExactWindowMapping(48), std::invalid_argument);
}

TEST(FeedbackCapture, ParsesStripsPolygonsAndMarkers)
{
    kelvane_test::OffscreenContext gl(16, 16);
    kelvane_test::SetExactWindowMapping(8);
    const auto primitives = CaptureFeedback([] {
        glPassThrough(7.0f);
        glBegin(GL_LINE_STRIP);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glVertex2f(1, 1);
        glEnd();
        glBegin(GL_TRIANGLES);
        glVertex2f(0, 0);
        glVertex2f(2, 0);
        glVertex2f(0, 2);
        glEnd();
        glPassThrough(8.0f);
    });
    ASSERT_EQ(primitives.size(), 5u) << DescribePrimitives(primitives);
    EXPECT_EQ(primitives[0].kind, PrimitiveKind::PassThrough);
    EXPECT_EQ(primitives[0].passThroughValue, 7.0f);
    // OpenGL marks the strip's first segment LineReset; Mesa reports Line.
    EXPECT_TRUE(primitives[1].kind == PrimitiveKind::LineReset || primitives[1].kind == PrimitiveKind::Line);
    EXPECT_EQ(primitives[2].kind, PrimitiveKind::Line);
    EXPECT_EQ(primitives[2].vertices[0].x, 1.0f);
    EXPECT_EQ(primitives[2].vertices[1].y, 1.0f);
    EXPECT_EQ(primitives[3].kind, PrimitiveKind::Polygon);
    EXPECT_EQ(primitives[3].vertices.size(), 3u);
    EXPECT_EQ(primitives[4].passThroughValue, 8.0f);

    const auto strips = kelvane_test::LineStrips(primitives);
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(strips[0].size(), 3u);
    EXPECT_EQ(strips[0][2].x, 1.0f);
    EXPECT_EQ(strips[0][2].y, 1.0f);
}

TEST(FeedbackCapture, SplitsLineStripsWhereTheyDoNotConnect)
{
    kelvane_test::OffscreenContext gl(16, 16);
    kelvane_test::SetExactWindowMapping(8);
    const auto primitives = CaptureFeedback([] {
        glBegin(GL_LINE_STRIP);
        glVertex2f(0, 0);
        glVertex2f(1, 0);
        glEnd();
        glBegin(GL_LINE_STRIP);  // starts elsewhere: a second strip
        glVertex2f(2, 0);
        glVertex2f(3, 0);
        glVertex2f(3, 1);
        glEnd();
        glBegin(GL_POINTS);
        glVertex2f(3, 1);
        glEnd();
        glBegin(GL_LINES);  // after another primitive: a third strip
        glVertex2f(3, 1);
        glVertex2f(4, 1);
        glEnd();
    });
    const auto strips = kelvane_test::LineStrips(primitives);
    ASSERT_EQ(strips.size(), 3u) << DescribePrimitives(primitives);
    EXPECT_EQ(strips[0].size(), 2u);
    EXPECT_EQ(strips[1].size(), 3u);
    EXPECT_EQ(strips[2].size(), 2u);
    EXPECT_EQ(strips[2][1].x, 4.0f);
}

TEST(FeedbackCapture, ReportsAnOverflowAndReturnsToRenderMode)
{
    kelvane_test::OffscreenContext gl(16, 16);
    kelvane_test::SetExactWindowMapping(8);
    EXPECT_THROW(CaptureFeedback(
                     [] {
                         glBegin(GL_POINTS);
                         for (int i = 0; i < 10; ++i) {
                             glVertex2f(0, 0);
                         }
                         glEnd();
                     },
                     16),
                 std::runtime_error);
    GLint mode = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_RENDER);
}

}  // namespace
