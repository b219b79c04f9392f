/*
 * Fills the typical-day and economy results in R. etapeJourType must run before etapeEconomie,
 * because the economy reads R.prodAC, which the typical-day stage writes; without a numeric study
 * total prodAC keeps whatever value it had, and the economy falls back to 0.
 */
#include "jour/etape.h"

#include "cablage/materiel.h"
#include "jour/economie.h"
#include "jour/simulation.h"

namespace tessaro::jour {

int moisLePlusSombre(const Json& projet) {
  const Json& ghi = champ(champ(projet, "meteo"), "ghi");
  // Fewer than 12 monthly values gives 6.
  if (!ghi.is_array() || ghi.size() < 12) return 6;
  int m = 0;
  // The strict comparison keeps the earliest month on ties.
  for (int i = 1; i < 12; ++i) {
    if (nombre(ghi[i], 0) < nombre(ghi[m], 0)) m = i;
  }
  return m;
}

void etapeJourType(const Json& projet, Json& R, int moisChoisi) {
  const int m = moisChoisi >= 0 && moisChoisi < 12 ? moisChoisi : moisLePlusSombre(projet);
  R["simMois"] = m;
  R["sim"] = simuler(projet, R, {m, 3, false});
  R["simPluie"] = simuler(projet, R, {m, 5, true});
  const Json& total = champ(champ(R, "etude"), "total");
  if (total.is_number()) {
    const cablage::Materiel mat = cablage::lireMateriel(projet, R);
    // rend is in percent, 95 by default; without any inverter 0.95 is used.
    const double rend = mat.ond.is_object() ? nombre(champ(mat.ond, "rend"), 95) / 100 : 0.95;
    R["prodAC"] = nombre(total, 0) * rend;
  }
}

void etapeEconomie(const Json& projet, Json& R) {
  R["eco"] = versJson(economie(projet, nombre(champ(R, "prodAC"), 0), investissement(projet, R)));
}

}  // namespace tessaro::jour
