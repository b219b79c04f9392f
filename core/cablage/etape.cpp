#include "cablage/etape.h"

#include <algorithm>

#include "cablage/cables.h"
#include "cablage/materiel.h"
#include "cablage/nomenclature.h"
#include "cablage/protections.h"
#include "sources/cascade.h"

namespace tessaro::cablage {

void etapeCablage(const Json& projet, Json& R) {
  const Materiel m = lireMateriel(projet, R);
  const Json& chaines = champ(R, "chaines");
  // Nothing sized (no panel wired, no inverter, no battery): no cables and no bill of materials yet.
  if (nombre(champ(chaines, "nPan"), 0) <= 0 && m.ond.is_null() && m.bat.is_null() && m.reg.is_null()) {
    R["cables"] = {{"lignes", Json::array()}, {"nOnd", 0}, {"terre", 0}, {"alertes", Json::array()}};
    R["nomenclature"] = Json::array();
    return;
  }
  const Json& calepinage = champ(R, "calepinage");
  Json c = cables(projet, chaines, calepinage, m);
  // The transfer switches and the one rating rule; a larger inverter breaker takes a larger cable.
  c["cascade"] = sources::calc(projet, R);
  releverCalibreOnduleur(c, projet, nombre(champ(c["cascade"], "calInv"), 0));
  const Json p = protections(projet, chaines, c, m);
  Json n = nomenclature(projet, chaines, c, calepinage, p, m);
  if (!R["notes"].is_array()) R["notes"] = Json::array();
  for (const Json& a : c["alertes"]) {
    const Json& t = champ(a, "txt");
    if (std::find(R["notes"].begin(), R["notes"].end(), t) == R["notes"].end()) R["notes"].push_back(t);
  }
  R["cables"] = std::move(c);
  R["nomenclature"] = std::move(n);
}

}  // namespace tessaro::cablage
