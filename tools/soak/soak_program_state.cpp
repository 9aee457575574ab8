#include "tools/soak/soak_program_state.h"

#include <GL/glu.h>

#include <algorithm>

#include "playback/playback_state.h"
#include "orbit/orbit.h"
#include "render/frame.h"
#include "render/scene.h"
#include "render/surface.h"

namespace kelvane_soak {

namespace {

// Everything the program keeps at module level and may change while it runs
// (the orbit tables are computed afresh by every run).
struct ProgramState {
  int frameIndex, paused;
  float zoom, pan, pointSize;
  int windowWidth, windowHeight, doubleBuffer, depthBuffer;
  float light1Position[4], light2Position[4];
  HDC hDC;
  HGLRC hRC;
  HPALETTE hPalette;
  GLUquadric* sunQuadric;
  GLUquadric* planetQuadric;
  float startX, startY;
  double startVX, startVY, timeStep;
};

ProgramState fresh;

}  // namespace

void KeepFreshProgramState() {
  fresh.frameIndex = frameIndex;
  fresh.paused = paused;
  fresh.zoom = zoom;
  fresh.pan = pan;
  fresh.pointSize = pointSize;
  fresh.windowWidth = windowWidth;
  fresh.windowHeight = windowHeight;
  fresh.doubleBuffer = doubleBuffer;
  fresh.depthBuffer = depthBuffer;
  std::copy(light1Position, light1Position + 4, fresh.light1Position);
  std::copy(light2Position, light2Position + 4, fresh.light2Position);
  fresh.hDC = hDC;
  fresh.hRC = hRC;
  fresh.hPalette = hPalette;
  fresh.sunQuadric = sunQuadric;
  fresh.planetQuadric = planetQuadric;
  fresh.startX = startX;
  fresh.startY = startY;
  fresh.startVX = startVX;
  fresh.startVY = startVY;
  fresh.timeStep = timeStep;
}

void RestoreFreshProgramState() {
  if (sunQuadric != nullptr && sunQuadric != fresh.sunQuadric) gluDeleteQuadric(sunQuadric);
  if (planetQuadric != nullptr && planetQuadric != fresh.planetQuadric) gluDeleteQuadric(planetQuadric);
  frameIndex = fresh.frameIndex;
  paused = fresh.paused;
  zoom = fresh.zoom;
  pan = fresh.pan;
  pointSize = fresh.pointSize;
  windowWidth = fresh.windowWidth;
  windowHeight = fresh.windowHeight;
  doubleBuffer = fresh.doubleBuffer;
  depthBuffer = fresh.depthBuffer;
  std::copy(fresh.light1Position, fresh.light1Position + 4, light1Position);
  std::copy(fresh.light2Position, fresh.light2Position + 4, light2Position);
  hDC = fresh.hDC;
  hRC = fresh.hRC;
  hPalette = fresh.hPalette;
  sunQuadric = fresh.sunQuadric;
  planetQuadric = fresh.planetQuadric;
  startX = fresh.startX;
  startY = fresh.startY;
  startVX = fresh.startVX;
  startVY = fresh.startVY;
  timeStep = fresh.timeStep;
}

void StartFreshProgram(const headless::Config& config) {
  RestoreFreshProgramState();
  headless::Reset(config);
}

}  // namespace kelvane_soak
