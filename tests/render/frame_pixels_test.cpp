// One frame as pixels, in the program's own view (InitScene): what only the
// rasterised picture shows, the point sizes, the plot's line width, the
// precedence of what is drawn first, the depth test and lighting on the
// spheres, the clear colour; and the GL state a frame leaves behind.
#include "render/frame.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orbit/orbit.h"
#include "playback/playback_state.h"
#include "render/scene.h"
#include "tests/orbit/orbit_test_support.h"
#include "tests/render/frame_handles.h"
#include "tests/support/offscreen_context.h"

namespace {

using kelvane_test::Rgba8;

constexpr int kSize = 256;

// 8-bit colours of the plot (each component round(c * 255)).
constexpr Rgba8 kCentre = {26, 230, 230, 255};
constexpr Rgba8 kTrace = {230, 102, 102, 255};
constexpr Rgba8 kMarker = {204, 102, 204, 255};
constexpr Rgba8 kConstruction = {77, 230, 102, 255};
constexpr Rgba8 kAxis = {128, 153, 179, 255};
constexpr Rgba8 kDigits = {204, 230, 26, 255};
constexpr Rgba8 kClear = {3, 3, 3, 255};

bool Near(const Rgba8& p, const Rgba8& q)
{
    return std::abs(p.r - q.r) <= 1 && std::abs(p.g - q.g) <= 1 && std::abs(p.b - q.b) <= 1;
}

std::string Describe(const Rgba8& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

struct Pixel {
    int x, y;  // y from the top row
};

// Where the directrix line stands on the drawing plane.
constexpr float kDirectrixX = 2.2166667f;

class FramePixels : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureOrbitSimulated(); }

    void SetUp() override
    {
        windowWidth = kSize;
        windowHeight = kSize;
        zoom = 0.8f;
        pan = 1.2f;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        InitScene();
        PrepareFrameHandles();
    }

    void TearDown() override { ReleaseFrameHandles(); }

    // Where a drawing-plane point lands in the initial view: x / 1.6 - 0.72
    // and y / 1.6 in normalised device coordinates.
    static Pixel PixelOf(float x, float y)
    {
        const double ndcX = x / 1.6 - 0.72;
        const double ndcY = y / 1.6;
        return {int((ndcX + 1.0) / 2.0 * kSize), kSize - 1 - int((ndcY + 1.0) / 2.0 * kSize)};
    }

    int CountNear(const std::vector<uint8_t>& image, const Rgba8& colour) const
    {
        int count = 0;
        for (size_t i = 0; i < image.size(); i += 4) {
            count += Near({image[i], image[i + 1], image[i + 2], image[i + 3]}, colour) ? 1 : 0;
        }
        return count;
    }

    // How many pixels of `colour` a run across the image at `pixel` meets:
    // down the column (vertical) or along the row (horizontal).
    int Thickness(Pixel pixel, bool vertical, const Rgba8& colour) const
    {
        int count = 0;
        for (int i = 0; i < kSize; ++i) {
            const Rgba8 p = vertical ? gl_.PixelFromTop(pixel.x, i) : gl_.PixelFromTop(i, pixel.y);
            count += Near(p, colour) ? 1 : 0;
        }
        return count;
    }

    // The axis and the directrix line drawn alone at `width`, in the axis'
    // colour, and measured across at each cut.
    template <typename Cut>
    std::vector<int> ReferenceThicknesses(float width, const std::vector<Cut>& cuts) const
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLineWidth(width);
        glColor4ub(kAxis.r, kAxis.g, kAxis.b, 255);
        glBegin(GL_LINES);
        glVertex3f(-1.0f, 0.0f, 0.0f);
        glVertex3f(3.0f, 0.0f, 0.0f);
        glVertex3f(kDirectrixX, -3.0f, 0.0f);
        glVertex3f(kDirectrixX, 3.0f, 0.0f);
        glEnd();
        std::vector<int> thickness;
        for (const Cut& cut : cuts) thickness.push_back(Thickness(cut.at, cut.vertical, kAxis));
        return thickness;
    }

    float DepthAt(Pixel pixel) const
    {
        float depth = -1.0f;
        glReadPixels(pixel.x, kSize - 1 - pixel.y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }

    kelvane_test::OffscreenContext gl_{kSize, kSize};
};

// The plot alone, from entry 0 (one trace point): with nothing else in the
// way each point keeps a full square of its size, 6, 4 and 9 pixels wide,
// although the axis runs through all three. The axis is drawn later at the
// same depth, so with the depth test on it cannot cover them.
TEST_F(FramePixels, PointSizesSixFourNineAndPointsBeforeLines)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    frameIndex = 0;
    DrawOrbitPlot();
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(frameIndex, 1);

    const auto image = gl_.ReadPixelsTopFirst();
    EXPECT_EQ(CountNear(image, kCentre), 6 * 6);
    EXPECT_EQ(CountNear(image, kTrace), 4 * 4);
    EXPECT_EQ(CountNear(image, kMarker), 9 * 9);
    // And the squares sit where the points are.
    EXPECT_TRUE(Near(gl_.PixelFromTop(PixelOf(0.0f, 0.0f).x, PixelOf(0.0f, 0.0f).y), kCentre));
    const Pixel marker = PixelOf(1.3000001f, 0.0f);
    EXPECT_TRUE(Near(gl_.PixelFromTop(marker.x, marker.y), kMarker));
}

// Lines of width 2.5. How a wide line without antialiasing becomes whole
// pixels is the GL's own choice (llvmpipe draws 2.5 as 3 pixels in Mesa 22,
// as 2 in Mesa 25), so the frame's lines are measured against lines this GL
// draws through the same points: across the axis (a horizontal line) and
// the directrix line (vertical), away from everything else, they are as
// wide as a line of width 2.5 and wider than one of the default width; and
// the plot leaves the width at 2.5.
TEST_F(FramePixels, PlotLinesAreTwoAndAHalfPixelsWide)
{
    struct Cut {
        const char* what;
        Pixel at;
        bool vertical;  // the run across goes down the column
    };
    const std::vector<Cut> cuts = {
        {"axis at x = -0.35", PixelOf(-0.35f, 0.0f), true},
        {"axis at x = 0.5", PixelOf(0.5f, 0.0f), true},
        {"axis at x = 2.5", PixelOf(2.5f, 0.0f), true},
        {"directrix at y = -1.2", PixelOf(kDirectrixX, -1.2f), false},
        {"directrix at y = -0.5", PixelOf(kDirectrixX, -0.5f), false},
        {"directrix at y = 1.5", PixelOf(kDirectrixX, 1.5f), false},
    };
    frameIndex = 200;
    RenderFrame();
    std::vector<int> inFrame;
    for (const Cut& cut : cuts) inFrame.push_back(Thickness(cut.at, cut.vertical, kAxis));

    const std::vector<int> wide = ReferenceThicknesses(2.5f, cuts);
    const std::vector<int> thin = ReferenceThicknesses(1.0f, cuts);
    for (size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE(cuts[i].what);
        EXPECT_EQ(inFrame[i], wide[i]);
        EXPECT_GT(inFrame[i], thin[i]);
    }

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawOrbitPlot();
    float width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.5f);
}

// A whole frame: the clear colour where nothing is drawn; the plot's colours
// exact (lighting off, fog off even when it was left on); the depth buffer
// written at the plane by the plot and in front of it by the spheres (the
// depth test on for both); the sun lit and shaded over the centre marker.
TEST_F(FramePixels, ClearColourPlotUnlitSpheresLitAndInFront)
{
    glEnable(GL_FOG);  // the frame switches fog off before it draws
    frameIndex = 300;
    const float bodyX = trajectory[301].x / 3.0f;
    ASSERT_GT(std::abs(bodyX - 1.3f), 0.3f) << "the body must be away from the marker";
    RenderFrame();

    const Pixel corner = {1, 1};
    EXPECT_TRUE(Near(gl_.PixelFromTop(corner.x, corner.y), kClear)) << Describe(gl_.PixelFromTop(1, 1));
    EXPECT_EQ(DepthAt(corner), 1.0f);

    const Pixel marker = PixelOf(1.3000001f, 0.0f);
    EXPECT_TRUE(Near(gl_.PixelFromTop(marker.x, marker.y), kMarker)) << Describe(gl_.PixelFromTop(marker.x, marker.y));
    // The drawing plane z = 0 lies 2.5 in front of the viewer in a depth range of 10.
    EXPECT_NEAR(DepthAt(marker), 0.25f, 1e-4);

    const Pixel axis = PixelOf(0.5f, 0.0f);
    EXPECT_TRUE(Near(gl_.PixelFromTop(axis.x, axis.y), kAxis)) << Describe(gl_.PixelFromTop(axis.x, axis.y));

    const auto image = gl_.ReadPixelsTopFirst();
    EXPECT_GT(CountNear(image, kDigits), 100);
    EXPECT_GT(CountNear(image, kConstruction), 50);

    // The sun covers the centre marker: nearer than the plane, lit and shaded.
    const Pixel centre = PixelOf(0.0f, 0.0f);
    const Pixel rim = PixelOf(0.0f, 0.085f);
    const Rgba8 middle = gl_.PixelFromTop(centre.x, centre.y);
    const Rgba8 edge = gl_.PixelFromTop(rim.x, rim.y);
    EXPECT_LT(DepthAt(centre), 0.25f);
    EXPECT_FALSE(Near(middle, kCentre)) << Describe(middle);
    EXPECT_FALSE(Near(middle, kDigits)) << Describe(middle);  // not the flat current colour
    EXPECT_FALSE(Near(middle, edge)) << Describe(middle) << " " << Describe(edge);
    EXPECT_EQ(CountNear(image, kCentre), 0);

    // The body at entry 301, in front of the plane as well.
    const Pixel body = PixelOf(bodyX, trajectory[301].y / 3.0f);
    EXPECT_LT(DepthAt(body), 0.25f);
    EXPECT_FALSE(Near(gl_.PixelFromTop(body.x, body.y), kClear));
}

// The sun's material and the body's differ, and each sphere is lit by both
// lights as re-sent in the frame: the frame puts them back even after
// someone moved light 1 and switched light 2 off.
TEST_F(FramePixels, LightsAreResentEveryFrame)
{
    frameIndex = 300;
    RenderFrame();
    const auto reference = gl_.ReadPixelsTopFirst();

    const float elsewhere[4] = {5.0f, -5.0f, -5.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, elsewhere);
    glDisable(GL_LIGHT2);
    frameIndex = 300;
    RenderFrame();
    EXPECT_TRUE(gl_.ReadPixelsTopFirst() == reference);

    std::array<float, 4> light1{}, light2{};
    glGetLightfv(GL_LIGHT1, GL_POSITION, light1.data());
    glGetLightfv(GL_LIGHT2, GL_POSITION, light2.data());
    // Eye coordinates through the model-view offset of -2.5 along z.
    EXPECT_EQ(light1, (std::array<float, 4>{0.0f, 0.0f, 0.4f, 0.0f}));
    EXPECT_EQ(light2, (std::array<float, 4>{-1.0f, 100.0f, 7.5f, 1.0f}));
}

// What a frame leaves: depth test, lighting and texturing off; lights 1 and
// 2 on; point size 9 (the marker's); the last read-out's line width and
// colour; the model-view matrix and its stack as before.
TEST_F(FramePixels, LeavesTheGLStateAsDocumented)
{
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHT1);
    std::array<float, 16> before{}, after{};
    glGetFloatv(GL_MODELVIEW_MATRIX, before.data());

    frameIndex = 10;
    RenderFrame();

    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));

    float size = 0.0f, width = 0.0f;
    glGetFloatv(GL_POINT_SIZE, &size);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(size, 9.0f);
    EXPECT_EQ(width, 1.5f);
    std::array<float, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<float, 4>{0.8f, 0.9f, 0.1f, 1.0f}));

    glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
    EXPECT_EQ(after, before);
    EXPECT_EQ(after[14], -2.5f);
    GLint depth = 0, mode = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
