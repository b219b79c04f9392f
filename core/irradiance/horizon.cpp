#include "irradiance/horizon.h"

#include <algorithm>
#include <cmath>

#include "commun/maths.h"
#include "soleil/angles.h"

namespace tessaro::irradiance {

double horizonA(const std::vector<double>& profil, double az) {
  const std::size_t n = profil.size();
  if (n == 0) return 0;
  const double position = reduire360(az) / (360.0 / static_cast<double>(n));
  const std::size_t i = std::min(n - 1, static_cast<std::size_t>(position));
  const double fraction = position - static_cast<double>(i);
  return profil[i] + (profil[(i + 1) % n] - profil[i]) * fraction;
}

double cielVisibleHorizon(const std::vector<double>& profil) {
  if (profil.empty()) return 1;
  double somme = 0;
  for (const double h : profil) somme += maths::pow(sinDeg(std::max(0.0, h)), 2);
  return 1 - somme / static_cast<double>(profil.size());
}

}  // namespace tessaro::irradiance
