/*
 * Reads the supply and the load to back up once, so the switches and the main board rate the same
 * current. Phase count, voltage, cos φ and load come from the project and earlier results, and
 * `courant` converts any apparent power into amperes on that supply.
 */
#include "sources/site.h"

#include <algorithm>
#include <string>

#include "cablage/cables.h"
#include "dim/besoins.h"

namespace tessaro::sources {

namespace {

// One unit of the chosen inverter: a group carries it in `unite`.
const Json& uniteOnduleur(const Json& R) {
  const Json& o = champ(R, "ond");
  return champ(o, "unite").is_object() ? champ(o, "unite") : o;
}

double chargeW(const Json& projet, const Json& R) {
  const Json& B = champ(R, "B");
  // -1 marks a missing value. The needs are recomputed from the project only when both powers are
  // absent, and then simultaneous power is preferred over maximum power, with 3000 W as the
  // fallback.
  double psimult = nombre(champ(B, "Psimult"), -1), pmax = nombre(champ(B, "Pmax"), -1);
  if (psimult < 0 && pmax < 0) {
    const dim::Besoins b = dim::besoins(projet);
    psimult = b.Psimult;
    pmax = b.Pmax;
  }
  if (psimult > 0) return psimult;
  if (pmax > 0) return pmax;
  return 3000;
}

}  // namespace

Site lireSite(const Json& projet, const Json& R) {
  Site s;
  const double phases = nombre(champ(champ(projet, "materiel"), "phases"), 1);
  s.tri = phases == 3 || nombre(champ(uniteOnduleur(R), "ph"), 1) == 3 ||
          booleen(champ(champ(champ(R, "cables"), "ac"), "tri"), false);
  const cablage::Reseau r = cablage::reseau(projet);
  s.U = s.tri ? r.tri : r.mono;
  const double c = nombre(champ(champ(projet, "msHyp"), "cosphi"), 0.8);
  // A cos φ outside (0, 1] falls back to 0.8. For example, 40 kW ÷ 0.8 gives 50 kVA.
  s.cosphi = c > 0 && c <= 1 ? c : 0.8;
  s.kw = std::max(1.0, chargeW(projet, R) / 1000);
  s.kva = s.kw / s.cosphi;
  s.I = courant(s, s.kva);
  return s;
}

// 50 kVA in three-phase at 400 V: 50 000 ÷ (√3 × 400) = 72.2 A.
double courant(const Site& s, double kva) { return kva * 1000 / (s.tri ? RACINE3 * s.U : s.U); }

std::string nomDuReseau(const Json& projet) {
  return std::string(texte(champ(champ(projet, "pays"), "reseauNom"), "SNEL"));
}

}  // namespace tessaro::sources
