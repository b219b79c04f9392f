#include "irradiance/transposition.h"

#include <algorithm>
#include <cmath>

#include "commun/maths.h"
#include "irradiance/perez_tables.h"
#include "soleil/angles.h"
#include "soleil/soleil.h"

namespace tessaro::irradiance {

namespace {

double facteurDeVueCiel(double tilt) { return (1.0 + cosDeg(tilt)) / 2.0; }

// Sky-clearness ε of Perez et al. (1990), z the zenith in radians.
double clarteDuCiel(double dhi, double dni, double z) {
  constexpr double kappa = 1.041;
  const double kz3 = kappa * z * z * z;
  return ((dhi + dni) / dhi + kz3) / (1.0 + kz3);
}

const CoefficientsPerez& classeDeClarte(double epsilon) {
  int classe = 0;
  for (const double limite : limitesClartePerez) classe += limite <= epsilon ? 1 : 0;
  return coefficientsPerez[classe];
}

}  // namespace

double cosIncidence(double zenith, double azimut, double incl, double azPlan) {
  return cosDeg(zenith) * cosDeg(incl) + sinDeg(zenith) * sinDeg(incl) * cosDeg(azimut - azPlan);
}

DiffusPlan perez(const CielEtSoleil& ciel, double tilt) {
  if (!(ciel.zenith < 90.0) || !(ciel.dhi > 0)) return {};
  const double z = enRadians(ciel.zenith);
  const double delta = ciel.dhi * soleil::masseAir(ciel.zenith) / ciel.i0;
  const CoefficientsPerez& f = classeDeClarte(clarteDuCiel(ciel.dhi, ciel.dni, z));
  const double F1 = std::max(0.0, f.f11 + f.f12 * delta + f.f13 * z);
  const double F2 = f.f21 + f.f22 * delta + f.f23 * z;

  DiffusPlan d;
  d.isotrope = ciel.dhi * (1.0 - F1) * facteurDeVueCiel(tilt);
  d.circumsolaire = ciel.dhi * F1 * std::max(0.0, ciel.cosTheta) / std::max(cosDeg(85.0), maths::cos(z));
  d.horizon = ciel.dhi * F2 * sinDeg(tilt);
  if (d.total() < 0) return {};
  return d;
}

DiffusPlan hayDavies(const CielEtSoleil& ciel, double tilt) {
  constexpr double cosZMinimal = 0.01745;  // cos 89°
  const double ai = std::min(1.0, ciel.dni / ciel.i0);
  const double rb = std::max(0.0, ciel.cosTheta) / std::max(cosZMinimal, cosDeg(ciel.zenith));
  DiffusPlan d;
  d.isotrope = ciel.dhi * (1.0 - ai) * facteurDeVueCiel(tilt);
  d.circumsolaire = ciel.dhi * ai * rb;
  return d;
}

DiffusPlan isotrope(double dhi, double tilt) {
  DiffusPlan d;
  d.isotrope = dhi * facteurDeVueCiel(tilt);
  return d;
}

DiffusPlan diffusSurPlan(Transposition modele, const CielEtSoleil& ciel, double tilt) {
  switch (modele) {
    case Transposition::Perez: return perez(ciel, tilt);
    case Transposition::HayDavies: return hayDavies(ciel, tilt);
    case Transposition::Isotrope: break;
  }
  return isotrope(ciel.dhi, tilt);
}

}  // namespace tessaro::irradiance
