// Initial conditions and the orbit tables: static storage, zero at start.
#include "orbit/orbit.h"

float startX;
float startY;
double startVX;
double startVY;
double timeStep;

Vec2f trajectory[kTableSize];
Vec2f velocity[kTableSize];
float sunDistance[kTableSize];
float focusDistance[kTableSize];
float directrixDistance[kTableSize];

void InitOrbitParameters() {
  startX = 5.0f;
  startY = 0.0f;
  startVX = 0.0;
  startVY = 0.005;
  timeStep = 1.5;
}
