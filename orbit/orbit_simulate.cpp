// The one-time integration of the orbit into the tables.
//
// A kick-then-drift Euler scheme: each velocity entry is the previous one plus
// dt times the acceleration at the previous position; each move is dt times the
// velocity plus dt times the acceleration at the position it starts from,
// except the first move, which takes only half a kick.
//
// Precision, chosen so that the tables come out bit for bit the same on every
// compiler (bracketing below is the order of evaluation):
//   - every table entry, startX/startY and the two geometry constants: single;
//   - yy and r2 of the distances and the kick: rounded to single when formed;
//   - the x displacement Dx: rounded to single each time it is formed;
//   - the y displacement Dy and the unrounded new y (Y): double throughout;
//   - s = x'*x' + Y*Y: double, except that Dx's length uses single(s).
#include <cmath>

#include "orbit/orbit.h"

namespace {

double Single(double value) { return static_cast<float>(value); }

}  // namespace

void SimulateOrbit() {
  const double dt = timeStep;

  velocity[0].x = static_cast<float>(startVX);
  velocity[0].y = static_cast<float>(startVY);
  trajectory[0].x = startX;
  trajectory[0].y = startY;

  // First displacement: velocity[0] plus half a kick, r2 not rounded.
  double dx;  // holds a single-precision value
  double dy;
  {
    const double x = trajectory[0].x;
    const double y = trajectory[0].y;
    const double vx = velocity[0].x;
    const double vy = velocity[0].y;
    const double r2 = x * x + y * y;
    const double q = ((1.0 / std::sqrt(r2)) / r2) * kGM;
    dx = Single((vx - ((x * q) * dt) * 0.5) * dt);
    dy = (vy - ((y * q) * dt) * 0.5) * dt;
  }

  for (int i = 0; i < kTableSize - 1; ++i) {
    const Vec2f position = trajectory[i];
    const double x = position.x;
    const double y = position.y;
    const double vx = velocity[i].x;
    const double vy = velocity[i].y;

    const OrbitDistances distances = DistancesOf(position);
    sunDistance[i] = distances.sun;
    focusDistance[i] = distances.focus;
    directrixDistance[i] = distances.directrix;

    // Kick: velocity[i + 1] = velocity[i] + dt * a(trajectory[i]).
    const double r2 = RoundedSquaredRadius(position);
    const double r = std::sqrt(r2);
    const double m = -kGM / r2;
    velocity[i + 1].x = static_cast<float>((((1.0 / r) * x) * m) * dt + vx);
    velocity[i + 1].y = static_cast<float>((((1.0 / r) * y) * m) * dt + vy);

    // Move by the pending displacement.
    const double nextX = Single(x + dx);
    const double nextY = y + dy;
    trajectory[i + 1].x = static_cast<float>(nextX);
    trajectory[i + 1].y = static_cast<float>(nextY);

    // Next displacement: the new velocity plus a full kick at the new position.
    const double nextVX = velocity[i + 1].x;
    const double nextVY = velocity[i + 1].y;
    const double s = nextX * nextX + nextY * nextY;
    const double mNext = -kGM / s;
    dx = Single(((((1.0 / std::sqrt(Single(s))) * nextX) * mNext) * dt + nextVX) * dt);
    dy = (((nextY * (1.0 / std::sqrt(s))) * mNext) * dt + nextVY) * dt;
  }
  // The displacement formed in the last pass is not used: the distances of
  // trajectory[599] are never formed, so entry 599 of those tables stays 0.
}
