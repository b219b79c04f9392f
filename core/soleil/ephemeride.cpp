#include "soleil/ephemeride.h"

#include <cmath>

namespace tessaro::soleil {

namespace {

constexpr double JOUR = 86400;

// The cubic through f(−1), f(0), f(1), f(2) (Lagrange), for 0 ≤ u ≤ 1.
struct Cubique {
  double p[4];
  explicit Cubique(double u)
      : p{-u * (u - 1) * (u - 2) / 6, (u + 1) * (u - 1) * (u - 2) / 2, -(u + 1) * u * (u - 2) / 2,
          (u + 1) * u * (u - 1) / 6} {}
  double operator()(double a, double b, double c, double d) const { return p[0] * a + p[1] * b + p[2] * c + p[3] * d; }
};

}  // namespace

Ephemeride::Ephemeride(double debut, double fin, double deltaT)
    : premierJour_(std::floor(debut / JOUR) * JOUR - JOUR), deltaT_(deltaT) {
  const int n = static_cast<int>(std::ceil((fin - premierJour_) / JOUR)) + 3;
  noeuds_.resize(n > 0 ? n : 0);
  for (int k = 0; k < static_cast<int>(noeuds_.size()); ++k) {
    TermesLents g = termesLents(premierJour_ + k * JOUR, deltaT);
    if (k > 0) {
      const double precedent = noeuds_[k - 1].lambda;
      g.lambda += 360 * std::floor((precedent - g.lambda) / 360 + 0.5);
    }
    noeuds_[k] = g;
  }
}

bool Ephemeride::couvre(double debut, double fin, double deltaT) const {
  return deltaT == deltaT_ && !noeuds_.empty() && debut >= premierJour_ + JOUR &&
         fin <= premierJour_ + (static_cast<double>(noeuds_.size()) - 3) * JOUR;
}

TermesLents Ephemeride::termes(double instant) const {
  const double x = (instant - premierJour_) / JOUR;
  const double k = std::floor(x);
  if (!(k >= 1 && k + 2 < static_cast<double>(noeuds_.size()))) return termesLents(instant, deltaT_);
  const TermesLents* n = &noeuds_[static_cast<std::size_t>(k) - 1];
  const Cubique f(x - k);
  TermesLents g;
  g.lambda = f(n[0].lambda, n[1].lambda, n[2].lambda, n[3].lambda);
  g.beta = f(n[0].beta, n[1].beta, n[2].beta, n[3].beta);
  g.R = f(n[0].R, n[1].R, n[2].R, n[3].R);
  g.epsilon = f(n[0].epsilon, n[1].epsilon, n[2].epsilon, n[3].epsilon);
  g.dPsiCos = f(n[0].dPsiCos, n[1].dPsiCos, n[2].dPsiCos, n[3].dPsiCos);
  return g;
}

PositionSoleil Ephemeride::position(double instant, const spa::Lieu& lieu, const Atmosphere& air) const {
  return positionDepuis(termes(instant), instant, lieu, air);
}

const Ephemeride& ephemeride(double debut, double fin, double deltaT) {
  static Ephemeride derniere;
  if (!derniere.couvre(debut, fin, deltaT)) derniere = Ephemeride(debut, fin, deltaT);
  return derniere;
}

}  // namespace tessaro::soleil
