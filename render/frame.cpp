#include "render/frame.h"

#include "orbit/orbit.h"
#include "playback/playback_state.h"
#include "render/digits.h"
#include "render/readouts.h"
#include "render/scene.h"

HDC hDC = nullptr;
HGLRC hRC = nullptr;
GLUquadric* sunQuadric = nullptr;
GLUquadric* planetQuadric = nullptr;

float pointSize = 3.0f;

namespace {

// A frame reads the trajectory at its index and one beyond.
constexpr int kLastDrawableIndex = kTableSize - 2;

// OpenGL answers glGetString with null when no context is current: the one
// cheap question that works the same with every OpenGL the program runs on.
bool HaveCurrentContext()
{
    return glGetString(GL_VERSION) != nullptr;
}

void Colour(const float rgb[3])
{
    glColor3f(rgb[0], rgb[1], rgb[2]);
}

// A table position in drawing units, each coordinate a single-precision product.
float DrawX(int index)
{
    return trajectory[index].x * kDrawScale;
}

float DrawY(int index)
{
    return trajectory[index].y * kDrawScale;
}

void DrawPoint(float size, const float rgb[3], float x, float y)
{
    glPointSize(size);
    glBegin(GL_POINTS);
    Colour(rgb);
    glVertex3f(x, y, 0.0f);
    glEnd();
}

// The trace: one point for each entry 0 to last, in order.
void DrawTrace(int last)
{
    glPointSize(pointSize + kTraceSizeOffset);
    glBegin(GL_POINTS);
    for (int k = 0; k <= last; ++k) {
        Colour(kTraceColour);
        glVertex3f(DrawX(k), DrawY(k), 0.0f);
    }
    glEnd();
}

void DrawSegment(const float rgb[3], float x0, float y0, float x1, float y1)
{
    glBegin(GL_LINES);
    Colour(rgb);
    glVertex3f(x0, y0, 0.0f);
    glVertex3f(x1, y1, 0.0f);
    glEnd();
}

void DrawReadouts(int index)
{
    float values[kReadoutCount];
    ReadoutValues(ComputeReadouts(index), values);
    for (int k = 0; k < kReadoutCount; ++k) {
        DrawNumber(values[k], kReadoutPositions[k][0], kReadoutPositions[k][1], kReadoutScale);
    }
}

// Lights are re-sent every frame through the model-view matrix in force,
// which is InitScene's offset: they stay where InitScene put them.
void EnableLights()
{
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT1, GL_POSITION, light1Position);
    glEnable(GL_LIGHT1);
    glLightfv(GL_LIGHT2, GL_POSITION, light2Position);
    glEnable(GL_LIGHT2);
}

// A missing quadric leaves its sphere out rather than handing GLU a null.
void DrawSphere(GLUquadric* quadric, double radius, int slices, int stacks)
{
    if (quadric == nullptr) {
        return;
    }
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluSphere(quadric, radius, slices, stacks);
}

void DrawSun()
{
    glPushMatrix();
    SetSunMaterial();
    DrawSphere(sunQuadric, kSunRadius, kSunSlices, kSunStacks);
    glPopMatrix();
}

void DrawPlanet(int index)
{
    glPushMatrix();
    SetPlanetMaterial();
    glTranslatef(DrawX(index), DrawY(index), 0.0f);
    DrawSphere(planetQuadric, kPlanetRadius, kPlanetSlices, kPlanetStacks);
    glPopMatrix();
}

}  // namespace

int DrawableFrameIndex(int index)
{
    if (index < 0) {
        return 0;
    }
    if (index > kLastDrawableIndex) {
        return kLastDrawableIndex;
    }
    return index;
}

void DrawOrbitPlot()
{
    const int f = DrawableFrameIndex(frameIndex);

    glLineWidth(kPlotLineWidth);
    DrawPoint(pointSize + kCentreMarkerSizeOffset, kCentreMarkerColour, 0.0f, 0.0f);
    DrawTrace(f);
    DrawPoint(pointSize + kSecondFocusSizeOffset, kSecondFocusColour, kSecondFocusMarkerX, 0.0f);

    // Construction lines from the current position, one entry beyond the
    // trace: across to the directrix line, to the centre, to the second focus.
    const float px = DrawX(f + 1);
    const float py = DrawY(f + 1);
    DrawSegment(kConstructionColour, px, py, kDirectrixLineX, py);
    DrawSegment(kConstructionColour, px, py, 0.0f, 0.0f);
    DrawSegment(kConstructionColour, px, py, kSecondFocusMarkerX, 0.0f);

    DrawSegment(kAxisColour, kAxisStartX, 0.0f, kAxisEndX, 0.0f);
    DrawSegment(kAxisColour, kDirectrixLineX, -kDirectrixHalfLength, kDirectrixLineX,
                kDirectrixHalfLength);

    frameIndex = f + 1;
}

void RenderFrame()
{
    if (!HaveCurrentContext()) {
        return;
    }

    glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
    glDisable(GL_FOG);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Everything flat lies at z = 0: with the default "less" comparison, what
    // is drawn first keeps its pixels.
    glEnable(GL_DEPTH_TEST);

    DrawOrbitPlot();
    const int index = frameIndex;
    DrawReadouts(index);

    EnableLights();
    DrawSun();
    DrawPlanet(index);

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    glFlush();
    SwapBuffers(hDC);
}
