#pragma once
// Sun positions over a stretch of time (a weather year) at a fraction of the full algorithm's cost.
// The slow terms of the Solar Position Algorithm (soleil.h) are computed exactly at every UT midnight
// and interpolated between them by the cubic through the four nearest midnights; the sidereal time,
// hour angle, equatorial coordinates, parallax, elevation, refraction and azimuth stay exact at each
// instant. The error of the cubic is at most |f⁗|·h⁴·3/128 with h one day; the largest fourth
// derivatives are those of the Moon's 29.5-day term in the longitude and of the 13.7-day nutation
// term (both about 4e-6 °/day⁴), so the slow terms stay within about 1e-7° of the full algorithm and
// the sun's direction within 1e-6° (checked over whole years at several sites by the tests).

#include <vector>

#include "soleil/soleil.h"

namespace tessaro::soleil {

class Ephemeride {
 public:
  Ephemeride() = default;
  // Midnights from the one before `debut` to the second after `fin` [s UTC].
  Ephemeride(double debut, double fin, double deltaT = deltaTParDefaut);

  // The interpolated slow terms; the full ones outside the span.
  TermesLents termes(double instant) const;
  PositionSoleil position(double instant, const spa::Lieu& lieu, const Atmosphere& air = {}) const;

  bool couvre(double debut, double fin, double deltaT) const;

 private:
  double premierJour_ = 0;  // node 0 [s UTC], a midnight
  double deltaT_ = deltaTParDefaut;
  std::vector<TermesLents> noeuds_;  // λ unwrapped: it grows without returning to 0
};

// The ephemeris of the span, kept for the last span asked for (the sites of one run and the
// recalculations of one project share their year).
const Ephemeride& ephemeride(double debut, double fin, double deltaT = deltaTParDefaut);

}  // namespace tessaro::soleil
