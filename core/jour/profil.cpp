/*
 * Builds the 24-hour load profile of a typical day from the project's needs. Each load is either
 * spread over all hours or split into a night share and a day share, each share poured hour by
 * hour into a fixed order of clock slots.
 */
#include "jour/profil.h"

#include <algorithm>

namespace tessaro::jour {

namespace {

// 13 night slots wrapping past midnight and 11 day slots ending with 7 h; hours beyond these are
// dropped.
constexpr int HEURES_NUIT[] = {18, 19, 20, 21, 22, 23, 0, 1, 2, 3, 4, 5, 6};
constexpr int HEURES_JOUR[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 7};

template <std::size_t N>
void remplir(Profil& p, const int (&ordre)[N], double puissance, double heures) {
  // Each slot takes power × min(1, hours left), so 1.5 h of 100 W gives 100 W at 18 h and 50 W at
  // 19 h.
  for (int h : ordre) {
    if (heures <= 0) return;
    p[static_cast<std::size_t>(h)] += puissance * std::min(1.0, heures);
    heures -= 1;
  }
}

}  // namespace

Profil profilCharge(const Json& projet) {
  Profil p{};
  const Json& besoins = champ(projet, "besoins");
  if (!besoins.is_array()) return p;
  for (const Json& b : besoins) {
    const double puissance = nombre(champ(b, "w"), 0) * nombre(champ(b, "qte"), 1);
    const double h = nombre(champ(b, "h"), 0);
    if (puissance <= 0 || h <= 0) continue;
    if (h >= 24) {
      for (double& x : p) x += puissance;
      continue;
    }
    // The night share is clamped to 0–1, default 0.5.
    const double nuit = h * std::clamp(nombre(champ(b, "nuit"), 0.5), 0.0, 1.0);
    remplir(p, HEURES_NUIT, puissance, nuit);
    remplir(p, HEURES_JOUR, puissance, h - nuit);
  }
  return p;
}

}  // namespace tessaro::jour
