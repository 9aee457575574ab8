// The orbit model: fixed initial conditions, one integration of the motion
// under an inverse-square attraction toward the origin, and the tables of
// positions, velocities and distances that the playback reads.
//
// Stored quantities are single-precision; the arithmetic that forms them is
// IEEE double, rounded to single where stored (see orbit_simulate.cpp for the
// few intermediates that are rounded before use).
#pragma once

struct Vec2f {
  float x;
  float y;
};

// The three distances the read-outs show for one position.
struct OrbitDistances {
  float sun;        // from the attracting centre at the origin (first focus)
  float focus;      // from the second focus (kSecondFocusX, 0)
  float directrix;  // kDirectrixX - x: from the directrix x = kDirectrixX
};

constexpr int kTableSize = 600;

// Acceleration at p is -kGM * p / |p|^3.
constexpr double kGM = 0.0005;
constexpr float kSecondFocusX = 4.296f;
constexpr float kDirectrixX = 5.932f;

// Initial conditions, set by InitOrbitParameters and read by SimulateOrbit.
extern float startX;
extern float startY;
extern double startVX;
extern double startVY;
extern double timeStep;  // time between consecutive table entries

// The orbit tables: zero until SimulateOrbit fills them, read-only afterwards.
// trajectory and velocity hold entries 0 to 599; the three distance tables
// hold entries 0 to 598, and entry 599 of each stays 0.
extern Vec2f trajectory[kTableSize];
extern Vec2f velocity[kTableSize];
extern float sunDistance[kTableSize];
extern float focusDistance[kTableSize];
extern float directrixDistance[kTableSize];

// Sets startX = 5, startY = 0, startVX = 0, startVY = 0.005, timeStep = 1.5.
void InitOrbitParameters();

// Integrates 599 steps from the initial conditions and fills the tables.
void SimulateOrbit();

// The squared distance of a position from the origin, formed as x*x + yy with
// yy = y*y rounded to single, and the sum rounded to single. The kick of the
// integration and the sun distance are both taken from this rounded value.
float RoundedSquaredRadius(Vec2f position);

// The three distances of one position, formed exactly as SimulateOrbit forms
// the table entries (bit for bit the same for entries 0 to 598).
OrbitDistances DistancesOf(Vec2f position);
