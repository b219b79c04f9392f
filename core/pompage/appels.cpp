// Entry of the solar pumping simulation (TSPompage).

#include <vector>

#include "appel/modules.h"
#include "pompage/pompage.h"

namespace tessaro {

namespace {

Json simulerEntree(const Arguments& args) {
  const Json& serie = args.valeur(2);
  std::vector<double> pdc;
  pdc.reserve(serie.size());
  for (const Json& x : serie) pdc.push_back(nombre(x, 0));
  return pompage::simuler(args.valeur(0), args.valeur(1), pdc);
}

}  // namespace

void enregistrerPompage(Table& table) {
  table.ajouter({"TSPompage.simuler",
                 "pompage solaire heure par heure : variateur, motopompe, réservoir et besoin journalier",
                 {arg::objet("P"), arg::objet("R"), arg::tableau("pdcLocal")},
                 "{t {pompe, besoin, fourni, deficit, tropPlein [m³], joursDeficit, heures, eDC, eHydro [kWh]}, "
                 "hyp, pompe, couverture, litresEvites [L], co2Evite [kg], mois}",
                 simulerEntree});
}

}  // namespace tessaro
