/*
 * Computes the sun's position one step at a time. Julian times feed the Earth's heliocentric
 * series, which give geocentric coordinates. Nutation, obliquity and aberration then give the
 * apparent longitude and sidereal time, and from these the equatorial coordinates. The observer's
 * fixed terms from lieu combine with the hour angle for parallax, then elevation, refraction and
 * azimuth. The functions share no state: each takes the previous steps' outputs as plain numbers,
 * so a caller must run them in step order.
 */
#include "soleil/spa.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#include "commun/maths.h"
#include "soleil/angles.h"
#include "soleil/spa_tables.h"

namespace tessaro::soleil::spa {

namespace {

// Σ A·cos(B + C·jme) over one series.
double sommeSerie(const SeriePeriodique& serie, double jme) {
  // An empty series (n = 0) sums to 0.
  double somme = 0;
  for (std::size_t i = 0; i < serie.n; ++i) {
    const TermePeriodique& t = serie.termes[i];
    somme += t.a * maths::cos(t.b + t.c * jme);
  }
  return somme;
}

// (S0 + S1·jme + S2·jme² + …) / 1e8, the series' sums combined as a polynomial in jme.
template <std::size_t N>
double polynomeDeSeries(const SeriePeriodique (&series)[N], double jme) {
  double valeur = 0;
  // Horner's rule from the highest series down: with three series the loop yields (S2·jme +
  // S1)·jme + S0 before the division.
  for (std::size_t k = N; k-- > 0;) valeur = valeur * jme + sommeSerie(series[k], jme);
  return valeur / 1e8;
}

// a0 + a1·x + a2·x² + a3·x³/d3, the form of the nutation arguments (the cube term given as a divisor).
double argumentNutation(double x, double a0, double a1, double a2, double d3) {
  // The cube term is divided, not multiplied, so a negative d3 such as −300000 for the Sun's
  // anomaly makes it negative.
  return a0 + x * (a1 + x * a2) + x * x * x / d3;
}

}  // namespace

TempsJuliens tempsJuliens(double instant, double deltaT) {
  TempsJuliens t{};
  // instant 0 gives jd 2440587.5, and each 86400 s adds one day; jde then adds ΔT converted from
  // seconds to days.
  t.jd = instant / 86400.0 + 2440587.5;
  t.jde = t.jd + deltaT / 86400.0;
  // Centuries of 36525 days counted from jd 2451545.0, so that day gives jc = 0; jme below is the
  // same count in millennia.
  t.jc = (t.jd - 2451545.0) / 36525.0;
  t.jce = (t.jde - 2451545.0) / 36525.0;
  t.jme = t.jce / 10.0;
  return t;
}

// Only L is wrapped; B and R are returned as the series give them, B converted from radians.
double longitudeHeliocentrique(double jme) { return reduire360(enDegres(polynomeDeSeries(serieL, jme))); }
double latitudeHeliocentrique(double jme) { return enDegres(polynomeDeSeries(serieB, jme)); }
double rayonVecteur(double jme) { return polynomeDeSeries(serieR, jme); }

double longitudeGeocentrique(double L) { return reduire360(L + 180.0); }
double latitudeGeocentrique(double B) { return -B; }

ArgumentsNutation argumentsNutation(double jce) {
  return {{
      argumentNutation(jce, 297.85036, 445267.111480, -0.0019142, 189474.0),  // mean elongation of the Moon
      argumentNutation(jce, 357.52772, 35999.050340, -0.0001603, -300000.0),  // mean anomaly of the Sun
      argumentNutation(jce, 134.96298, 477198.867398, 0.0086972, 56250.0),    // mean anomaly of the Moon
      argumentNutation(jce, 93.27191, 483202.017538, -0.0036825, 327270.0),   // argument of latitude
      argumentNutation(jce, 125.04452, -1934.136261, 0.0020708, 450000.0),    // ascending node longitude
  }};
}

Nutation nutation(double jce) {
  const ArgumentsNutation x = argumentsNutation(jce);
  double dPsi = 0;
  double dEpsilon = 0;
  // Each table term adds a sine to Δψ and a cosine to Δε of the same argument Σ Xj·Yj in degrees,
  // with amplitudes linear in jce.
  for (const TermeNutation& t : termesNutation) {
    double somme = 0;
    for (int j = 0; j < 5; ++j) somme += x.x[j] * t.y[j];
    const double argument = enRadians(somme);
    dPsi += (t.a + t.b * jce) * maths::sin(argument);
    dEpsilon += (t.c + t.d * jce) * maths::cos(argument);
  }
  // Both sums are divided by 36 000 000 = 3600 × 10 000 to give degrees from the table's units.
  return {dPsi / 36000000.0, dEpsilon / 36000000.0};
}

double obliquiteMoyenne(double jme) {
  constexpr double coefficients[] = {84381.448, -4680.93, -1.55, 1999.25, -51.38, -249.67,
                                     -39.05,    7.12,     27.87, 5.79,    2.45};
  // Horner's rule over the 11 coefficients in U = jme/10; at jme = 0 the result is 84381.448″.
  const double u = jme / 10.0;
  double valeur = 0;
  for (std::size_t k = std::size(coefficients); k-- > 0;) valeur = valeur * u + coefficients[k];
  return valeur;
}

// ε0 is in arc seconds, hence the division by 3600 before adding Δε in degrees.
double obliquiteVraie(double jme, double dEpsilon) { return obliquiteMoyenne(jme) / 3600.0 + dEpsilon; }

// At R = 1 AU this is −20.4898/3600 ≈ −0.00569°.
double aberration(double R) { return -20.4898 / (3600.0 * R); }

double longitudeApparente(double theta, double dPsi, double dTau) { return theta + dPsi + dTau; }

double tempsSideralMoyen(const TempsJuliens& t) {
  // At jd 2451545.0, jc = 0 and ν0 = 280.46061837° before wrapping.
  return reduire360(280.46061837 + 360.98564736629 * (t.jd - 2451545.0) + 0.000387933 * t.jc * t.jc -
                    t.jc * t.jc * t.jc / 38710000.0);
}

double tempsSideralApparent(const TempsJuliens& t, double dPsi, double epsilon) {
  return tempsSideralMoyen(t) + dPsi * maths::cos(enRadians(epsilon));
}

Equatoriales coordonneesGeocentriques(double lambda, double epsilon, double beta) {
  const double l = enRadians(lambda);
  const double e = enRadians(epsilon);
  const double b = enRadians(beta);
  const double sinL = maths::sin(l), sinE = maths::sin(e), cosE = maths::cos(e);
  // atan2 keeps the quadrant of α, which is then wrapped to 0–360; asin already gives δ within
  // ±90°.
  const double alpha = maths::atan2(sinL * cosE - maths::tan(b) * sinE, maths::cos(l));
  const double delta = maths::asin(maths::sin(b) * cosE + maths::cos(b) * sinE * sinL);
  return {reduire360(enDegres(alpha)), enDegres(delta)};
}

// Longitude is added, east positive: ν 100, lon 10 and α 350 give −240, wrapped to 120.
double angleHoraire(double nu, double lon, double alpha) { return reduire360(nu + lon - alpha); }

// At R = 1 this is about 0.002443°.
double parallaxeEquatoriale(double R) { return 8.794 / (3600.0 * R); }

Lieu lieu(double lat, double lon, double alt) {
  constexpr double aplatissement = 0.99664719;   // b/a of the Earth ellipsoid
  constexpr double rayonEquatorial = 6378140.0;  // [m]
  const double phi = enRadians(lat);
  const double u = maths::atan(aplatissement * maths::tan(phi));
  Lieu l;
  l.lat = lat;
  l.lon = lon;
  l.sinPhi = maths::sin(phi);
  l.cosPhi = maths::cos(phi);
  // At latitude 0 and altitude 0, u = 0, so x = 1 and y = 0, the same as Lieu's defaults.
  l.x = maths::cos(u) + alt / rayonEquatorial * l.cosPhi;
  l.y = aplatissement * maths::sin(u) + alt / rayonEquatorial * l.sinPhi;
  return l;
}

Topocentriques parallaxe(const Lieu& lieu, double R, double H, double delta) {
  const double sinXi = maths::sin(enRadians(parallaxeEquatoriale(R)));
  const double h = enRadians(H);
  const double d = enRadians(delta);
  // One denominator serves both atan2 calls; δ′ uses cos Δα, so Δα must be found first.
  const double denominateur = maths::cos(d) - lieu.x * sinXi * maths::cos(h);
  const double dAlpha = maths::atan2(-lieu.x * sinXi * maths::sin(h), denominateur);
  const double deltaPrime = maths::atan2((maths::sin(d) - lieu.y * sinXi) * maths::cos(dAlpha), denominateur);
  return {enDegres(dAlpha), enDegres(deltaPrime), H - enDegres(dAlpha)};
}

double elevationSansRefraction(const Lieu& lieu, const Topocentriques& topo) {
  const double d = enRadians(topo.delta);
  return enDegres(
      maths::asin(lieu.sinPhi * maths::sin(d) + lieu.cosPhi * maths::cos(d) * maths::cos(enRadians(topo.H))));
}

double refraction(double e0, double pres, double temp) {
  constexpr double rayonSoleil = 0.26667;         // [°]
  constexpr double refractionStandard = 0.5667;   // [°] at the horizon
  // Below −0.83337° the sun is taken as set and no refraction is added.
  if (e0 < -(rayonSoleil + refractionStandard)) return 0;
  // At 1010 mbar and 10 °C the pressure and temperature factors are both 1.
  return pres / 1010.0 * (283.0 / (273.0 + temp)) * 1.02 / (60.0 * maths::tan(enRadians(e0 + 10.3 / (e0 + 5.11))));
}

double azimut(const Lieu& lieu, const Topocentriques& topo) {
  const double h = enRadians(topo.H);
  // atan2 keeps Γ's quadrant, so the result covers the whole circle before the 180° shift.
  const double gamma =
      maths::atan2(maths::sin(h), maths::cos(h) * lieu.sinPhi - maths::tan(enRadians(topo.delta)) * lieu.cosPhi);
  return reduire360(enDegres(gamma) + 180.0);
}

}  // namespace tessaro::soleil::spa
