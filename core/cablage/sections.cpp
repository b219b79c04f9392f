/*
 * Table lookups, ratings and the section search behind the cable sizing, with SECTIONS and
 * CAPACITES read by the same index.
 */
#include "cablage/sections.h"

#include <algorithm>
#include <cmath>

#include "dim/besoins.h"

namespace tessaro::cablage {

double capacite(double s) {
  for (std::size_t i = 0; i < SECTIONS.size(); ++i) {
    if (SECTIONS[i] == s) return CAPACITES[i];
  }
  return 0;
}

double calibre(double x) {
  for (double c : CALIBRES) {
    if (c >= x) return c;
  }
  return CALIBRES.back();
}

double chute(double i, double l, double s, int n, double u, double k) {
  if (s <= 0 || n <= 0 || u <= 0) return 0;
  return k * RHO * l * i / (s * n) / u * 100;
}

// Every section is tried with one cable before two are, so one 240 mm² beats two smaller ones. For
// 100 A over 20 m at 230 V with k 2, 35 mm² qualifies (108 A derated, 1.14 % drop) when duMax
// allows it.
Conducteur sectionPour(double i, double duMax, double l, double u, double k) {
  for (int n = 1; n <= 8; ++n) {
    for (std::size_t j = 1; j < SECTIONS.size(); ++j) {  // from 2.5 mm²
      const double du = chute(i, l, SECTIONS[j], n, u, k);
      if (CAPACITES[j] * n * 0.8 >= i && du <= duMax) return {SECTIONS[j], n, du};
    }
  }
  const double plusGrande = SECTIONS.back();
  const int n = std::max(1, static_cast<int>(std::ceil(i / (CAPACITES.back() * 0.8))));
  return {plusGrande, n, chute(i, l, plusGrande, n, u, k)};
}

std::string texteCable(const Conducteur& c, std::string_view prefixe) {
  std::string t;
  if (c.n > 1) t = std::to_string(c.n) + " × ";
  t += prefixe;
  t += dim::nf0(c.S);
  t += " mm²";
  return t;
}

}  // namespace tessaro::cablage
