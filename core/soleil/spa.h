#pragma once
// The steps of the NREL Solar Position Algorithm: Reda, I. and Andreas, A. (2004), "Solar position
// algorithm for solar radiation applications", Solar Energy 76(5), 577–589 (NREL/TP-560-34302, revised
// January 2008). One function per step of section 3; angles in degrees unless a name says otherwise.
// TSSoleil.position (soleil.h) chains them; the tests check each step against the paper's worked example
// (its table A5.1).

namespace tessaro::soleil::spa {

// Step 3.1: Julian day and its derived times. `instant` [s UTC], `deltaT` = TT − UT [s].
struct TempsJuliens {
  double jd;   // Julian day
  double jde;  // Julian ephemeris day
  double jc;   // Julian century
  double jce;  // Julian ephemeris century
  double jme;  // Julian ephemeris millennium
};
TempsJuliens tempsJuliens(double instant, double deltaT);

// Step 3.2: Earth heliocentric longitude L [°] (0–360), latitude B [°] and radius vector R [AU].
double longitudeHeliocentrique(double jme);
double latitudeHeliocentrique(double jme);
double rayonVecteur(double jme);

// Step 3.3: geocentric longitude Θ = L + 180 (mod 360) and latitude β = −B [°].
double longitudeGeocentrique(double L);
double latitudeGeocentrique(double B);

// Step 3.4: the five nutation arguments [°]: mean elongation of the Moon from the Sun X0, mean anomaly
// of the Sun X1 and of the Moon X2, the Moon's argument of latitude X3, longitude of the Moon's
// ascending node X4 (cubic polynomials in jce); then the nutation in longitude Δψ and in obliquity Δε [°].
struct ArgumentsNutation {
  double x[5];
};
ArgumentsNutation argumentsNutation(double jce);

struct Nutation {
  double dPsi;
  double dEpsilon;
};
Nutation nutation(double jce);

// Step 3.5: true obliquity of the ecliptic ε [°] = ε0/3600 + Δε, ε0 [″] the 10th-degree polynomial
// in U = jme/10.
double obliquiteMoyenne(double jme);  // ε0 [″]
double obliquiteVraie(double jme, double dEpsilon);

// Steps 3.6–3.7: aberration correction Δτ [°] and apparent sun longitude λ [°].
double aberration(double R);
double longitudeApparente(double theta, double dPsi, double dTau);

// Step 3.8: mean sidereal time at Greenwich ν0 [°] (0–360) and apparent sidereal time ν = ν0 + Δψ·cos ε.
double tempsSideralMoyen(const TempsJuliens& t);
double tempsSideralApparent(const TempsJuliens& t, double dPsi, double epsilon);

// Steps 3.9–3.10: geocentric right ascension α and declination δ [°].
struct Equatoriales {
  double alpha;  // [°] 0–360
  double delta;  // [°]
};
Equatoriales coordonneesGeocentriques(double lambda, double epsilon, double beta);

// Step 3.11: observer local hour angle H [°] (0–360), longitude east positive.
double angleHoraire(double nu, double lon, double alpha);

// Steps 3.11–3.12: the observer's terms, fixed for a place: the longitude, and the geocentric latitude
// terms u, x = cos u + alt/a·cos φ and y = 0.99664719·sin u + alt/a·sin φ, with sin φ and cos φ.
struct Lieu {
  double lat = 0;  // φ [°]
  double lon = 0;  // [°] east positive
  double sinPhi = 0, cosPhi = 1;
  double x = 1, y = 0;
};
Lieu lieu(double lat, double lon, double alt);

// Step 3.12: equatorial horizontal parallax of the sun ξ [°] = 8.794″ / R; then the topocentric
// right-ascension parallax Δα, declination δ′ and (3.13) hour angle H′ [°].
struct Topocentriques {
  double dAlpha;
  double delta;  // δ′
  double H;      // H′ = H − Δα
};
double parallaxeEquatoriale(double R);
Topocentriques parallaxe(const Lieu& lieu, double R, double H, double delta);

// Step 3.14: topocentric elevation without refraction e0 [°].
double elevationSansRefraction(const Lieu& lieu, const Topocentriques& topo);

// Step 3.14: atmospheric refraction Δe [°] for the pressure [mbar] and temperature [°C];
// applied only while the sun's upper limb can be above the horizon, e0 ≥ −(0.26667 + 0.5667)°
// (sun radius plus standard refraction), else 0.
double refraction(double e0, double pres, double temp);

// Step 3.15: topocentric azimuth measured from north, eastward [°] (0–360): the astronomers' azimuth Γ
// (from south, westward) plus 180.
double azimut(const Lieu& lieu, const Topocentriques& topo);

}  // namespace tessaro::soleil::spa
