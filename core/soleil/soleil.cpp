#include "soleil/soleil.h"

#include <cmath>
#include <limits>

#include "commun/maths.h"
#include "soleil/angles.h"
#include "soleil/spa.h"

namespace tessaro::soleil {

namespace {
constexpr double constanteSolaire = 1361.0;  // [W/m²]
}  // namespace

PositionSoleil position(double instant, const Observateur& lieu, const Atmosphere& air, double deltaT) {
  const spa::TempsJuliens t = spa::tempsJuliens(instant, deltaT);
  const double L = spa::longitudeHeliocentrique(t.jme);
  const double B = spa::latitudeHeliocentrique(t.jme);
  const double R = spa::rayonVecteur(t.jme);
  const double theta = spa::longitudeGeocentrique(L);
  const double beta = spa::latitudeGeocentrique(B);
  const spa::Nutation nut = spa::nutation(t.jce);
  const double epsilon = spa::obliquiteVraie(t.jme, nut.dEpsilon);
  const double lambda = spa::longitudeApparente(theta, nut.dPsi, spa::aberration(R));
  const double nu = spa::tempsSideralApparent(t, nut.dPsi, epsilon);
  const spa::Equatoriales geo = spa::coordonneesGeocentriques(lambda, epsilon, beta);
  const double H = spa::angleHoraire(nu, lieu.lon, geo.alpha);
  const spa::Topocentriques topo = spa::parallaxe(lieu.lat, lieu.alt, R, H, geo.delta);
  const double e0 = spa::elevationSansRefraction(lieu.lat, topo);
  const double e = e0 + spa::refraction(e0, air.pres, air.temp);

  PositionSoleil p{};
  p.zenith = 90.0 - e0;
  p.zenithApp = 90.0 - e;
  p.elevation = e;
  p.azimut = spa::azimut(lieu.lat, topo);
  p.H = topo.H;
  p.decl = topo.delta;
  p.R = R;
  return p;
}

double masseAir(double z) {
  if (!(z < 90.0)) return std::numeric_limits<double>::quiet_NaN();
  return 1.0 / (cosDeg(z) + 0.50572 * maths::pow(96.07995 - z, -1.6364));
}

double i0(double n) { return constanteSolaire * (1.0 + 0.033 * maths::cos(2.0 * pi * n / 365.0)); }

}  // namespace tessaro::soleil
