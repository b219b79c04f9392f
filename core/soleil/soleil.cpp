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

TermesLents termesLents(double instant, double deltaT) {
  const spa::TempsJuliens t = spa::tempsJuliens(instant, deltaT);
  const double L = spa::longitudeHeliocentrique(t.jme);
  const double B = spa::latitudeHeliocentrique(t.jme);
  TermesLents g;
  g.R = spa::rayonVecteur(t.jme);
  g.beta = spa::latitudeGeocentrique(B);
  const spa::Nutation nut = spa::nutation(t.jce);
  g.epsilon = spa::obliquiteVraie(t.jme, nut.dEpsilon);
  g.lambda = spa::longitudeApparente(spa::longitudeGeocentrique(L), nut.dPsi, spa::aberration(g.R));
  g.dPsiCos = nut.dPsi * maths::cos(enRadians(g.epsilon));
  return g;
}

PositionSoleil positionDepuis(const TermesLents& g, double instant, const spa::Lieu& lieu, const Atmosphere& air) {
  // ΔT does not enter the sidereal time, which reads the Julian day and century of UT only.
  const spa::TempsJuliens t = spa::tempsJuliens(instant, 0);
  const double nu = spa::tempsSideralMoyen(t) + g.dPsiCos;
  const spa::Equatoriales geo = spa::coordonneesGeocentriques(g.lambda, g.epsilon, g.beta);
  const double H = spa::angleHoraire(nu, lieu.lon, geo.alpha);
  const spa::Topocentriques topo = spa::parallaxe(lieu, g.R, H, geo.delta);
  const double e0 = spa::elevationSansRefraction(lieu, topo);
  const double e = e0 + spa::refraction(e0, air.pres, air.temp);

  PositionSoleil p{};
  p.zenith = 90.0 - e0;
  p.zenithApp = 90.0 - e;
  p.elevation = e;
  p.azimut = spa::azimut(lieu, topo);
  p.H = topo.H;
  p.decl = topo.delta;
  p.R = g.R;
  return p;
}

PositionSoleil position(double instant, const Observateur& lieu, const Atmosphere& air, double deltaT) {
  return positionDepuis(termesLents(instant, deltaT), instant, spa::lieu(lieu.lat, lieu.lon, lieu.alt), air);
}

double masseAir(double z) {
  if (!(z < 90.0)) return std::numeric_limits<double>::quiet_NaN();
  return 1.0 / (cosDeg(z) + 0.50572 * maths::pow(96.07995 - z, -1.6364));
}

double i0(double n) { return constanteSolaire * (1.0 + 0.033 * maths::cos(2.0 * pi * n / 365.0)); }

}  // namespace tessaro::soleil
