/*
 * Quick sizing of solar pumping and stand-alone street lights from the project's record and the
 * worst month's sun hours H.min. Each reads its inputs with positive defaults, derives energies
 * and equipment, and has a versJson to write the result.
 */
#include "jour/rapides.h"

#include <algorithm>
#include <cmath>

#include "data/donnees.h"

namespace tessaro::jour {

namespace {

constexpr double RENDEMENT_POMPAGE = 0.42;  // pump + drive [–]
constexpr double U_LAMPADAIRE = 12.8;       // [V]

// Zero or negative values also fall back to the default.
double positif(const Json& v, double defaut) {
  const double x = nombre(v, defaut);
  return x > 0 ? x : defaut;
}

// The 1e-9 keeps exact multiples from being raised by rounding error: 193.5 gives 200, 200 stays
// 200.
double arrondiSup(double x, double pas) { return std::ceil(x / pas - 1e-9) * pas; }

}  // namespace

Pompage pompage(const Json& projet, const dim::HeuresSoleil& H) {
  const Json& in = champ(projet, "pompage");
  Pompage p;
  p.q = positif(champ(in, "q"), 20);
  p.hmt = positif(champ(in, "hmt"), 40);
  // 20 m³ at 45 m gives 9.81 × 20 × 45 ÷ 3600 = 2.45 kWh/day hydraulic, ÷ 0.42 = 5.84 electric.
  p.eHyd = 9.81 * p.q * p.hmt / 3600;
  p.eElec = p.eHyd / RENDEMENT_POMPAGE;
  // Sun hours are floored at 0.1 to avoid dividing by zero; the array assumes 0.8 of them, pumping
  // 0.85 (4 h gives 3.4 h).
  const double hmin = std::max(0.1, H.min);
  p.kwc = p.eElec / (hmin * 0.8);
  p.heures = hmin * 0.85;
  p.debitH = p.q / p.heures;
  const Json& pompes = champ(donnees::integrees(), "POMPES");
  if (pompes.is_array() && !pompes.empty()) {
    // The last library record is kept when no pump qualifies; otherwise the first with 90 % of the
    // hourly flow and 105 % of the head wins, so library order matters.
    p.pompe = pompes.back();
    for (const Json& x : pompes) {
      if (nombre(champ(x, "q"), 0) >= 0.9 * p.debitH && nombre(champ(x, "hmt"), 0) >= 1.05 * p.hmt) {
        p.pompe = x;
        break;
      }
    }
    // The array is at least 1.3 × the pump's kW.
    p.kwc = std::max(p.kwc, nombre(champ(p.pompe, "kw"), 0) * 1.3);
  }
  return p;
}

Json versJson(const Pompage& p) {
  return {{"q", p.q},
          {"hmt", p.hmt},
          {"eHyd", p.eHyd},
          {"eElec", p.eElec},
          {"rendement", RENDEMENT_POMPAGE},
          {"kwc", p.kwc},
          {"heures", p.heures},
          {"debitH", p.debitH},
          {"pompe", p.pompe},
          {"txt", "Énergie hydraulique = 9,81 × Q × HMT / 3600 = " + dim::nfx(p.eHyd, 2) +
                      " kWh/j ; rendement pompe + variateur ≈ 42 % → " + dim::nfx(p.eElec, 2) +
                      " kWh/j électriques."}};
}

Lampadaire lampadaire(const Json& projet, const dim::HeuresSoleil& H) {
  const Json& in = champ(projet, "lampadaire");
  Lampadaire l;
  l.w = positif(champ(in, "w"), 40);
  l.h = positif(champ(in, "h"), 12);
  l.autonomie = positif(champ(in, "autonomie"), 3);
  l.nb = positif(champ(in, "nb"), 1);
  l.E = l.w * l.h;
  // Autonomy nights at 80 % usable: 40 W × 12 h × 3 ÷ 0.8 = 1800 Wh, ÷ 12.8 V = 140.6, giving 150
  // Ah.
  l.batWh = l.E * l.autonomie / 0.8;
  l.ah = arrondiSup(l.batWh / U_LAMPADAIRE, 10);
  // 480 Wh ÷ (4 h × 0.62) = 193.5 Wp, rounded up to 200.
  l.wc = arrondiSup(l.E / (std::max(0.1, H.min) * 0.62), 10);
  return l;
}

Json versJson(const Lampadaire& l) {
  return {{"w", l.w},         {"h", l.h},   {"autonomie", l.autonomie}, {"nb", l.nb}, {"E", l.E},
          {"batWh", l.batWh}, {"ah", l.ah}, {"u", U_LAMPADAIRE},        {"wc", l.wc}};
}

}  // namespace tessaro::jour
