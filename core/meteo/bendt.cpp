#include "meteo/bendt.h"

#include <algorithm>
#include <cmath>

#include "commun/maths.h"

namespace tessaro::meteo {

namespace {
constexpr double gammaNul = 1e-12;  // below it the distribution is uniform
constexpr double xSerie = 1e-3;     // below it the mean uses its series
constexpr double gammaBorne = 60;
constexpr int etapesBisection = 80;
}  // namespace

double moyenneBendt(double gamma, double a, double b) {
  const double x = gamma * (b - a);
  const double part = std::abs(x) < xSerie ? 0.5 + x / 12 - x * x * x / 720 : -1 / maths::expm1(-x) - 1 / x;
  return a + (b - a) * part;
}

LoiBendt loiBendt(double ktm) {
  LoiBendt loi;
  const double cible = std::clamp(ktm, 0.07, 0.844);
  // The mean grows with γ: a larger γ puts more weight on clear days.
  double bas = -gammaBorne;
  double haut = gammaBorne;
  for (int i = 0; i < etapesBisection; ++i) {
    const double milieu = (bas + haut) / 2;
    if (moyenneBendt(milieu, loi.kMin, loi.kMax) < cible) {
      bas = milieu;
    } else {
      haut = milieu;
    }
  }
  loi.gamma = (bas + haut) / 2;
  return loi;
}

double clarteBendt(const LoiBendt& loi, double u) {
  const double etendue = loi.kMax - loi.kMin;
  const double x = loi.gamma * etendue;
  if (std::abs(loi.gamma) < gammaNul) return loi.kMin + u * etendue;
  // ln(1 + y) by log1p while the argument stays near 1.
  if (x > 0) {
    const double l = x < 1 ? maths::log1p((1 - u) * maths::expm1(-x)) : maths::log(u + (1 - u) * maths::exp(-x));
    return loi.kMax + l / loi.gamma;
  }
  const double l = x > -1 ? maths::log1p(u * maths::expm1(x)) : maths::log(1 - u + u * maths::exp(x));
  return loi.kMin + l / loi.gamma;
}

}  // namespace tessaro::meteo
