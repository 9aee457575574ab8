// The distances of one position from the centre, the second focus and the
// directrix. Shared by the integration and by anything that needs the
// distances of a position the tables leave out, so both agree bit for bit.
#include <cmath>

#include "orbit/orbit.h"

namespace {

// y*y, rounded to single: the integration carries it at single precision.
float RoundedSquareOfY(Vec2f position) {
  const double y = position.y;
  return static_cast<float>(y * y);
}

}  // namespace

float RoundedSquaredRadius(Vec2f position) {
  const double x = position.x;
  const double yy = RoundedSquareOfY(position);
  return static_cast<float>(x * x + yy);
}

OrbitDistances DistancesOf(Vec2f position) {
  const double x = position.x;
  const double yy = RoundedSquareOfY(position);
  const double r = std::sqrt(static_cast<double>(RoundedSquaredRadius(position)));
  const double fromFocusX = x - static_cast<double>(kSecondFocusX);

  OrbitDistances distances;
  distances.sun = static_cast<float>(r);
  distances.focus = static_cast<float>(std::sqrt(fromFocusX * fromFocusX + yy));
  distances.directrix = static_cast<float>(static_cast<double>(kDirectrixX) - x);
  return distances;
}
