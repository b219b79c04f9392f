#pragma once
// Sun: precise position (NREL SPA), air mass and extraterrestrial irradiance.

#include "soleil/spa.h"

namespace tessaro::soleil {

// Where the observer stands.
struct Observateur {
  double lat = 0;  // latitude [°], north positive
  double lon = 0;  // longitude [°], east positive
  double alt = 0;  // elevation above sea level [m]
};

// The air the sunlight crosses, for the refraction correction.
struct Atmosphere {
  double pres = 1013.25;  // pressure [mbar]
  double temp = 25;       // temperature [°C]
};

// TT − UT [s]: the mean for 2020–2030.
inline constexpr double deltaTParDefaut = 69;

// Topocentric sun position.
struct PositionSoleil {
  double zenith;     // true zenith angle, without refraction [°]
  double zenithApp;  // apparent zenith angle, with refraction [°]
  double elevation;  // apparent elevation = 90 − zenithApp [°]
  double azimut;     // [°] from north, clockwise
  double H;          // topocentric local hour angle [°]
  double decl;       // topocentric declination [°]
  double R;          // Earth–Sun distance [AU]
};

// Sun position at `instant` [s UTC] seen by `lieu` through `air`, with `deltaT` = TT − UT [s].
// NREL Solar Position Algorithm: Reda and Andreas (2004), Solar Energy 76(5), 577–589 (2008 revision),
// uncertainty ±0.0003° from −2000 to 6000; the steps are in spa.h. Allocates nothing.
PositionSoleil position(double instant, const Observateur& lieu, const Atmosphere& air = {},
                        double deltaT = deltaTParDefaut);

// The same algorithm in its two halves. The slow terms depend on the time only and change by about a
// degree a day (the Earth's heliocentric series, nutation, obliquity, aberration); the rest (sidereal
// time, hour angle, equatorial coordinates, parallax, elevation, refraction, azimuth) is computed
// from them for one observer and instant. `position` is positionDepuis(termesLents(…), …).
struct TermesLents {
  double lambda = 0;   // apparent sun longitude λ [°]
  double beta = 0;     // geocentric latitude β [°]
  double R = 1;        // Earth–Sun distance [AU]
  double epsilon = 0;  // true obliquity of the ecliptic ε [°]
  double dPsiCos = 0;  // nutation in right ascension Δψ·cos ε [°]
};
TermesLents termesLents(double instant, double deltaT);
PositionSoleil positionDepuis(const TermesLents& lents, double instant, const spa::Lieu& lieu,
                              const Atmosphere& air);

// Relative optical air mass [-] for the zenith angle z [°].
// Kasten, F. and Young, A. T. (1989), "Revised optical air mass tables and approximation formula",
// Applied Optics 28(22), 4735–4738, eq. 3: m = 1 / (cos z + 0.50572·(96.07995 − z)^−1.6364).
// The sun below the horizon (z ≥ 90°) has no air mass: NaN.
double masseAir(double z);

// Extraterrestrial normal irradiance [W/m²] for the day of year n (1 = 1 January): solar constant
// 1361 W/m² (Kopp and Lean 2011) times the orbital eccentricity correction 1 + 0.033·cos(2π·n/365)
// (Duffie and Beckman, Solar Engineering of Thermal Processes, eq. 1.4.1a).
double i0(double n);

}  // namespace tessaro::soleil
