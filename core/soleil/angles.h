#pragma once
// Degrees and radians. Public interfaces of the engine take degrees; functions convert inside.

#include <cmath>

#include "commun/maths.h"

namespace tessaro {

inline constexpr double pi = 3.14159265358979323846;

constexpr double enRadians(double degres) { return degres * (pi / 180.0); }
constexpr double enDegres(double radians) { return radians * (180.0 / pi); }

inline double sinDeg(double degres) { return maths::sin(enRadians(degres)); }
inline double cosDeg(double degres) { return maths::cos(enRadians(degres)); }
inline double tanDeg(double degres) { return maths::tan(enRadians(degres)); }

// An angle brought into [0, 360).
inline double reduire360(double degres) {
  const double r = degres - 360.0 * std::floor(degres / 360.0);
  return r < 360.0 ? r : 0.0;
}

}  // namespace tessaro
