// One frame of the animation: the orbit plot, the six read-outs and the two
// lit spheres, drawn from scratch and presented; drawing a frame is what moves
// the playback on by one orbit-table entry.
#pragma once

#include "platform/win32.h"  // before the GL headers: on Windows they need it

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/readouts.h"

// Rendering handles, set by the main window's creation sequence.
extern HDC hDC;                    // the main window's own device context
extern HGLRC hRC;                  // the OpenGL rendering context; null until created
extern GLUquadric* sunQuadric;     // sphere of the attracting centre
extern GLUquadric* planetQuadric;  // sphere of the orbiting body

// Base point size in pixels; the plot's points are this plus an offset.
extern float pointSize;

// Simulation units to drawing units: the single-precision 1/3, applied as a
// single-precision multiplication (not a division by 3).
constexpr float kDrawScale = 1.0f / 3.0f;

// The plot, in drawing units. The picture puts the second focus and the
// directrix where they are drawn here (3.9 and 6.65 simulation units); the
// read-outs measure to the orbit model's own (4.296 and 5.932). Both drawn
// positions are single-precision products with kDrawScale: the marker lies at
// 1.3000001, the float just above 1.3, not at the float 1.3 itself.
constexpr float kSecondFocusMarkerX = 3.9f * kDrawScale;  // 1.3000001
constexpr float kDirectrixLineX = 6.65f * kDrawScale;     // 2.2166667
constexpr float kAxisStartX = -1.0f;
constexpr float kAxisEndX = 3.0f;
constexpr float kDirectrixHalfLength = 3.0f;  // the segment runs from y = -3 to 3

constexpr float kPlotLineWidth = 2.5f;
constexpr float kCentreMarkerSizeOffset = 3.0f;  // point sizes: pointSize + offset
constexpr float kTraceSizeOffset = 1.0f;
constexpr float kSecondFocusSizeOffset = 6.0f;

inline constexpr float kCentreMarkerColour[3] = {0.1f, 0.9f, 0.9f};
inline constexpr float kTraceColour[3] = {0.9f, 0.4f, 0.4f};
inline constexpr float kSecondFocusColour[3] = {0.8f, 0.4f, 0.8f};
inline constexpr float kConstructionColour[3] = {0.3f, 0.9f, 0.4f};
inline constexpr float kAxisColour[3] = {0.5f, 0.6f, 0.7f};  // the axis and the directrix line

inline constexpr float kClearColour[4] = {0.01f, 0.01f, 0.01f, 1.0f};

constexpr double kSunRadius = 0.1;
constexpr int kSunSlices = 20;
constexpr int kSunStacks = 8;
constexpr double kPlanetRadius = 0.07;
constexpr int kPlanetSlices = 15;
constexpr int kPlanetStacks = 8;

constexpr float kReadoutScale = 0.04f;

// Where each read-out stands (glyph origin of its first cell), in the order of
// FrameReadouts: sun, focus, directrix, focal sum, ratio, step.
inline constexpr float kReadoutPositions[kReadoutCount][2] = {
    {-0.2f, 1.3f}, {-0.2f, 1.1f}, {-0.2f, 0.9f}, {1.0f, 1.3f}, {1.0f, 0.9f}, {0.8f, -1.5f},
};

// The entry a frame is drawn from: frameIndex held within 0 to 598, since a
// frame reads the trajectory one entry beyond it. At or after the end (599 or
// more, reached by paints and palette messages once the clock has stopped) the
// last frame, from 598, is drawn again.
int DrawableFrameIndex(int index);

// Draws and presents one frame: clears, draws the plot (which advances
// frameIndex), the read-outs of the new entry, the two lit spheres, then
// flushes and swaps hDC's buffers. Needs InitScene done, the orbit tables
// filled and the quadrics created. Without a current OpenGL context it does
// nothing at all, and frameIndex stays as it is: no frame, no advance.
//
// frameIndex afterwards is DrawableFrameIndex(frameIndex) + 1: one more than
// before for 0 to 598, and 599 again for a frame asked for at or after the end.
//
// Leaves the depth test, lighting and 2D texturing off, lights 1 and 2 on,
// point size 9 and the line width and colour of the last read-out; the
// model-view matrix is unchanged.
void RenderFrame();

// The plot: line width 2.5; the centre marker; the trace of entries 0 to f
// (f = DrawableFrameIndex(frameIndex)); the second-focus marker; the three
// construction lines from entry f + 1 to the directrix line, the centre and
// the second-focus marker; the axis; the directrix line. Then frameIndex =
// f + 1. Called by RenderFrame, with the depth test on.
void DrawOrbitPlot();
