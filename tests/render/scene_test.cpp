// Scene set-up on real OpenGL: the matrices, lights and materials that the
// calls leave in the context, and where the projection puts the drawing.
#include "render/scene.h"

#include <GL/gl.h>

#include <array>

#include <gtest/gtest.h>

#include "tests/support/feedback_capture.h"
#include "tests/support/offscreen_context.h"

namespace {

using Matrix = std::array<float, 16>;  // column-major, as OpenGL returns it
using Vec4 = std::array<float, 4>;

Matrix GetMatrix(GLenum which)
{
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

Vec4 GetLight(GLenum light, GLenum parameter)
{
    Vec4 v{};
    glGetLightfv(light, parameter, v.data());
    return v;
}

Vec4 GetMaterial(GLenum face, GLenum parameter)
{
    Vec4 v{};
    glGetMaterialfv(face, parameter, v.data());
    return v;
}

// The projection as the view state defines it: a shift of -0.6 * pan in
// normalised device coordinates applied after glOrtho with bounds
// +-2 * zoom * aspect, +-2 * zoom, near 0, far 10. Written out as the
// product T * O of the two matrices.
struct ExpectedProjection {
    Matrix matrix;
    float shift;
};

ExpectedProjection ProjectionFor(float zoomValue, float panValue, float aspect)
{
    const double top = 2.0 * double(zoomValue);
    const double right = top * double(aspect);
    const double nearPlane = 0.0;
    const double farPlane = 10.0;
    const float shift = static_cast<float>(-0.6 * double(panValue));
    Matrix m{};
    m[0] = static_cast<float>(2.0 / (right - -right));
    m[5] = static_cast<float>(2.0 / (top - -top));
    m[10] = static_cast<float>(-2.0 / (farPlane - nearPlane));
    m[12] = shift;  // the ortho's own x offset is 0 for symmetric bounds
    m[14] = static_cast<float>(-(farPlane + nearPlane) / (farPlane - nearPlane));
    m[15] = 1.0f;
    return {m, shift};
}

void ExpectProjection(const ExpectedProjection& expected)
{
    const Matrix actual = GetMatrix(GL_PROJECTION_MATRIX);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(testing::Message() << "projection element " << i);
        if (i == 12) {
            // The shift reaches OpenGL as a float and passes through unchanged.
            EXPECT_EQ(actual[i], expected.shift);
        } else {
            // OpenGL forms the ortho matrix in its own precision.
            EXPECT_FLOAT_EQ(actual[i], expected.matrix[i]);
        }
    }
}

void ExpectMatrixEq(const Matrix& actual, const Matrix& expected)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "element " << i;
    }
}

const Matrix kViewOffset = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2.5f, 1};

GLint CurrentMatrixMode()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

class SceneGL : public testing::Test {
protected:
    void SetUp() override
    {
        zoom = 0.8f;
        pan = 1.2f;
        windowWidth = 100;
        windowHeight = 100;
    }

    void TearDown() override
    {
        zoom = 0.8f;
        pan = 1.2f;
        windowWidth = 0;
        windowHeight = 0;
    }

    // Window position of an object point in the plane z = 0, through real
    // OpenGL (feedback), with the context's 100 x 100 viewport.
    kelvane_test::FeedbackVertex WindowPosition(float x, float y)
    {
        const auto primitives = kelvane_test::CaptureFeedback([&] {
            glBegin(GL_POINTS);
            glVertex3f(x, y, 0.0f);
            glEnd();
        });
        EXPECT_EQ(primitives.size(), 1u) << kelvane_test::DescribePrimitives(primitives);
        return primitives.empty() ? kelvane_test::FeedbackVertex{} : primitives[0].vertices.at(0);
    }

    kelvane_test::OffscreenContext gl_{100, 100};
};

TEST(SceneState, StartsWithTheInitialView)
{
    EXPECT_EQ(zoom, 0.8f);
    EXPECT_EQ(pan, 1.2f);
    EXPECT_EQ(windowWidth, 0);
    EXPECT_EQ(windowHeight, 0);
    const Vec4 light1 = {light1Position[0], light1Position[1], light1Position[2], light1Position[3]};
    const Vec4 light2 = {light2Position[0], light2Position[1], light2Position[2], light2Position[3]};
    EXPECT_EQ(light1, (Vec4{0.0f, 0.0f, 0.4f, 0.0f}));
    EXPECT_EQ(light2, (Vec4{-1.0f, 100.0f, 10.0f, 1.0f}));
}

TEST_F(SceneGL, InitSceneSetsProjectionOffsetAndMatrixMode)
{
    InitScene();
    EXPECT_EQ(CurrentMatrixMode(), GL_MODELVIEW);
    // Bounds +-1.6, near 0, far 10; shift -0.72 (-0.6 * 1.2f in double, as float).
    ExpectProjection(ProjectionFor(0.8f, 1.2f, 1.0f));
    EXPECT_EQ(GetMatrix(GL_PROJECTION_MATRIX)[12], -0.72000002861f);
    ExpectMatrixEq(GetMatrix(GL_MODELVIEW_MATRIX), kViewOffset);
}

TEST_F(SceneGL, InitSceneConfiguresBothLightsAndLeavesLightingOff)
{
    InitScene();
    // Positions in eye coordinates, through the -2.5 offset: the directional
    // light keeps its direction, the positional one moves to z = 7.5.
    EXPECT_EQ(GetLight(GL_LIGHT1, GL_POSITION), (Vec4{0.0f, 0.0f, 0.4f, 0.0f}));
    EXPECT_EQ(GetLight(GL_LIGHT2, GL_POSITION), (Vec4{-1.0f, 100.0f, 7.5f, 1.0f}));

    EXPECT_EQ(GetLight(GL_LIGHT1, GL_AMBIENT), (Vec4{0.5f, 0.35f, 0.1f, 1.0f}));
    EXPECT_EQ(GetLight(GL_LIGHT1, GL_DIFFUSE), (Vec4{0.9f, 0.6f, 0.3f, 1.0f}));
    EXPECT_EQ(GetLight(GL_LIGHT1, GL_SPECULAR), (Vec4{0.7f, 0.5f, 0.65f, 1.0f}));
    EXPECT_EQ(GetLight(GL_LIGHT2, GL_AMBIENT), (Vec4{0.2f, 0.2f, 0.1f, 1.0f}));
    EXPECT_EQ(GetLight(GL_LIGHT2, GL_DIFFUSE), (Vec4{0.2f, 0.2f, 0.1f, 1.0f}));
    EXPECT_EQ(GetLight(GL_LIGHT2, GL_SPECULAR), (Vec4{0.35f, 0.35f, 0.35f, 1.0f}));

    GLint twoSided = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(twoSided, GL_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    // What is not set keeps OpenGL's defaults.
    Vec4 globalAmbient{};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, globalAmbient.data());
    EXPECT_EQ(globalAmbient, (Vec4{0.2f, 0.2f, 0.2f, 1.0f}));
    for (GLenum light : {GL_LIGHT1, GL_LIGHT2}) {
        EXPECT_EQ(GetLight(light, GL_CONSTANT_ATTENUATION)[0], 1.0f);
        EXPECT_EQ(GetLight(light, GL_LINEAR_ATTENUATION)[0], 0.0f);
        EXPECT_EQ(GetLight(light, GL_QUADRATIC_ATTENUATION)[0], 0.0f);
        EXPECT_EQ(GetLight(light, GL_SPOT_CUTOFF)[0], 180.0f);
    }
}

TEST_F(SceneGL, MaterialsOfSunAndPlanetOnBothFaces)
{
    struct MaterialCase {
        void (*select)();
        Vec4 ambient, diffuse, specular;
    };
    const MaterialCase cases[] = {
        {SetSunMaterial, {0.55f, 0.55f, 0.05f, 1.0f}, {0.7f, 0.7f, 0.3f, 0.6f}, {0.35f, 0.35f, 0.15f, 1.0f}},
        {SetPlanetMaterial, {0.5f, 0.3f, 0.01f, 1.0f}, {0.8f, 0.4f, 0.5f, 0.6f}, {0.63f, 0.6f, 0.25f, 1.0f}},
        {SetSunMaterial, {0.55f, 0.55f, 0.05f, 1.0f}, {0.7f, 0.7f, 0.3f, 0.6f}, {0.35f, 0.35f, 0.15f, 1.0f}},
    };
    InitScene();
    for (const MaterialCase& c : cases) {
        c.select();
        for (GLenum face : {GL_FRONT, GL_BACK}) {
            SCOPED_TRACE(testing::Message() << (c.select == SetSunMaterial ? "sun" : "planet")
                                            << (face == GL_FRONT ? " front" : " back"));
            EXPECT_EQ(GetMaterial(face, GL_AMBIENT), c.ambient);
            EXPECT_EQ(GetMaterial(face, GL_DIFFUSE), c.diffuse);
            EXPECT_EQ(GetMaterial(face, GL_SPECULAR), c.specular);
            EXPECT_EQ(GetMaterial(face, GL_SHININESS)[0], 40.0f);
            EXPECT_EQ(GetMaterial(face, GL_EMISSION), (Vec4{0.0f, 0.0f, 0.0f, 1.0f}));
        }
    }
}

TEST_F(SceneGL, SetProjectionFollowsZoomPanAndAspect)
{
    struct ViewCase {
        float zoom, pan;
        int width, height;
        float aspect;
    };
    const ViewCase cases[] = {
        {0.8f, 1.2f, 100, 100, 1.0f},
        {0.6f, 0.0f, 100, 100, 1.0f},
        {0.6f, 1.2f, 640, 480, static_cast<float>(640.0 / 480.0)},
        {1.0f, 1.5f, 100, 100, 1.0f},  // -0.6 * 1.5f rounds differently in float
        {-0.2f, -0.15f, 100, 100, 1.0f},
        {2.98023224e-8f, 1.2f, 100, 100, 1.0f},  // four "zoom +" steps from 0.8
        {0.8f, 1.2f, 100, 0, 1.0f},  // no height yet: taken as square
    };
    InitScene();
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " pan " << c.pan << " window " << c.width << "x"
                                        << c.height);
        zoom = c.zoom;
        pan = c.pan;
        windowWidth = c.width;
        windowHeight = c.height;
        glMatrixMode(GL_TEXTURE);
        SetProjection();
        EXPECT_EQ(CurrentMatrixMode(), GL_MODELVIEW);
        ExpectProjection(ProjectionFor(c.zoom, c.pan, c.aspect));
        // The model-view offset and the lights are left as they were.
        ExpectMatrixEq(GetMatrix(GL_MODELVIEW_MATRIX), kViewOffset);
        EXPECT_EQ(GetLight(GL_LIGHT2, GL_POSITION), (Vec4{-1.0f, 100.0f, 7.5f, 1.0f}));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SceneGL, ZeroZoomLeavesTheBareShift)
{
    InitScene();
    zoom = 0.0f;
    SetProjection();
    // OpenGL refuses the empty ortho bounds; only the shift remains.
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
    Matrix shiftOnly = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(-0.6 * double(1.2f)), 0, 0, 1};
    ExpectMatrixEq(GetMatrix(GL_PROJECTION_MATRIX), shiftOnly);
    EXPECT_EQ(CurrentMatrixMode(), GL_MODELVIEW);
}

TEST_F(SceneGL, InitialViewShowsTheExpectedRegion)
{
    InitScene();
    // The visible region runs from x = -0.448 to 2.752 and y = -1.6 to 1.6;
    // the centre is drawn at 14 % of the width; the drawing plane lies a
    // quarter of the way into the depth range.
    const auto leftBottom = WindowPosition(-0.448f, -1.6f);
    EXPECT_NEAR(leftBottom.x, 0.0f, 1e-4);
    EXPECT_NEAR(leftBottom.y, 0.0f, 1e-4);
    const auto rightTop = WindowPosition(2.752f, 1.6f);
    EXPECT_NEAR(rightTop.x, 100.0f, 1e-4);
    EXPECT_NEAR(rightTop.y, 100.0f, 1e-4);
    const auto centre = WindowPosition(0.0f, 0.0f);
    EXPECT_NEAR(centre.x, 14.0f, 1e-4);
    EXPECT_NEAR(centre.y, 50.0f, 1e-4);
    EXPECT_NEAR(centre.z, 0.25f, 1e-6);
}

TEST_F(SceneGL, PanZeroCentresAndNegativeZoomTurnsThePicture)
{
    InitScene();
    pan = 0.0f;
    SetProjection();
    const auto centre = WindowPosition(0.0f, 0.0f);
    EXPECT_NEAR(centre.x, 50.0f, 1e-4);
    EXPECT_NEAR(centre.y, 50.0f, 1e-4);
    const auto point = WindowPosition(1.0f, 0.5f);  // 1 / 3.2 and 0.5 / 3.2 of the view
    EXPECT_NEAR(point.x, 81.25f, 1e-4);
    EXPECT_NEAR(point.y, 65.625f, 1e-4);

    // A negative zoom turns the picture through 180 degrees about the centre.
    zoom = -0.8f;
    SetProjection();
    const auto turned = WindowPosition(1.0f, 0.5f);
    EXPECT_NEAR(turned.x, 18.75f, 1e-4);
    EXPECT_NEAR(turned.y, 34.375f, 1e-4);

    // The pan shift moves the picture by the same fraction at any zoom.
    zoom = 0.6f;
    pan = 1.2f;
    SetProjection();
    EXPECT_NEAR(WindowPosition(0.0f, 0.0f).x, 14.0f, 1e-4);
}

}  // namespace
