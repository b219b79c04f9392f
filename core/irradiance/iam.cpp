#include "irradiance/iam.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "commun/maths.h"
#include "soleil/angles.h"

namespace tessaro::irradiance {

namespace {

// Transmittance of the glass cover at the incidence θ [rad] (θ > 0).
double transmittance(double theta, const VerreModule& verre) {
  const double thetaR = maths::asin(maths::sin(theta) / verre.n);
  const double s = maths::sin(thetaR - theta) / maths::sin(thetaR + theta);
  const double p = maths::tan(thetaR - theta) / maths::tan(thetaR + theta);
  const double rs = s * s;
  const double rp = p * p;
  return maths::exp(-verre.K * verre.L / maths::cos(thetaR)) * (1.0 - 0.5 * (rs + rp));
}

double transmittanceNormale(const VerreModule& verre) {
  const double r = (verre.n - 1.0) / (verre.n + 1.0);
  return maths::exp(-verre.K * verre.L) * (1.0 - r * r);
}

// The table's points with a number for both the angle and the value, by increasing angle.
ProfilIam lireProfil(const Json& profil) {
  const Json& angles = champ(profil, "a");
  const Json& valeurs = champ(profil, "v");
  std::vector<std::pair<double, double>> points;
  for (std::size_t i = 0; i < angles.size() && i < valeurs.size(); ++i) {
    const double a = nombre(element(angles, i), std::nan(""));
    const double v = nombre(element(valeurs, i), std::nan(""));
    if (std::isfinite(a) && std::isfinite(v)) points.emplace_back(a, v);
  }
  std::stable_sort(points.begin(), points.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  ProfilIam p;
  for (const auto& [a, v] : points) {
    p.a.push_back(a);
    p.v.push_back(v);
  }
  return p;
}

}  // namespace

double iamPhysical(double theta, const VerreModule& verre) {
  if (theta <= 0) return 1.0;
  if (!(theta < 90.0)) return 0.0;
  return transmittance(enRadians(theta), verre) / transmittanceNormale(verre);
}

double iamAshrae(double theta, double b0) {
  if (!(theta < 90.0)) return 0.0;
  return std::clamp(1.0 - b0 * (1.0 / cosDeg(theta) - 1.0), 0.0, 1.0);
}

double iamProfil(double theta, const ProfilIam& profil) {
  const std::vector<double>& a = profil.a;
  const std::vector<double>& v = profil.v;
  if (a.empty()) return 1.0;
  if (theta <= a.front()) return v.front();
  if (theta >= a.back()) return v.back();
  const std::size_t i = static_cast<std::size_t>(std::upper_bound(a.begin(), a.end(), theta) - a.begin());
  const double largeur = a[i] - a[i - 1];
  if (!(largeur > 0)) return v[i];
  return v[i - 1] + (v[i] - v[i - 1]) * (theta - a[i - 1]) / largeur;
}

double iam(const ModeleIam& modele, double theta) {
  switch (modele.type) {
    case TypeIam::Fresnel: return iamPhysical(theta, modele.verre);
    case TypeIam::Ashrae: return iamAshrae(theta, modele.b0);
    case TypeIam::Profil: return iamProfil(theta, modele.profil);
    case TypeIam::Aucun: break;
  }
  return 1.0;
}

IamDiffus iamDiffus(const ModeleIam& modele, double tilt) {
  constexpr double pas = 1.5;  // [°]
  constexpr int nZenith = 120;
  constexpr int nAzimut = 240;
  // Plane normal tilted towards x: (sin β, 0, cos β); direction (sin ζ·cos φ, sin ζ·sin φ, cos ζ).
  const double sinB = sinDeg(tilt);
  const double cosB = cosDeg(tilt);
  double poidsCiel = 0, sommeCiel = 0, poidsSol = 0, sommeSol = 0;
  for (int i = 0; i < nZenith; ++i) {
    const double zeta = enRadians(pas * (i + 0.5));
    const double sinZ = maths::sin(zeta);
    const double cosZ = maths::cos(zeta);
    const bool auCiel = i < nZenith / 2;
    for (int j = 0; j < nAzimut; ++j) {
      const double cosInc = sinB * sinZ * maths::cos(enRadians(pas * (j + 0.5))) + cosB * cosZ;
      if (cosInc <= 0) continue;
      const double poids = cosInc * sinZ;
      const double valeur = poids * iam(modele, enDegres(maths::acos(std::min(1.0, cosInc))));
      (auCiel ? poidsCiel : poidsSol) += poids;
      (auCiel ? sommeCiel : sommeSol) += valeur;
    }
  }
  IamDiffus r;
  if (poidsCiel > 0) r.ciel = sommeCiel / poidsCiel;
  if (poidsSol > 0) r.sol = sommeSol / poidsSol;
  return r;
}

std::optional<ModeleIam> lireModeleIam(std::string_view nom, const Json& reglages, std::string& erreur) {
  ModeleIam m;
  m.verre.n = nombre(champ(reglages, "nVerre"), m.verre.n);
  m.b0 = nombre(champ(reglages, "b0"), m.b0);
  if (nom == "fresnel") {
    m.type = TypeIam::Fresnel;
  } else if (nom == "ashrae") {
    m.type = TypeIam::Ashrae;
  } else if (nom == "profil") {
    m.type = TypeIam::Profil;
    m.profil = lireProfil(champ(reglages, "iamProfil"));
  } else if (nom == "aucun") {
    m.type = TypeIam::Aucun;
  } else {
    erreur = "modèle d'incidence inconnu : « " + std::string(nom) + " » (fresnel, ashrae, profil ou aucun)";
    return std::nullopt;
  }
  return m;
}

}  // namespace tessaro::irradiance
