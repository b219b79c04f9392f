#include "data/parametres.h"

#include <cmath>
#include <string>

namespace tessaro::param {

double ngPays(std::string_view pays, double defaut) {
  for (const DensiteFoudre& d : NG_PAYS) {
    if (d.pays == pays) return d.ng;
  }
  return defaut;
}

std::string_view paysDuProjet(const Json& projet) {
  std::string_view pays = texte(champ(projet, "pays"));
  if (pays.empty()) pays = texte(champ(champ(projet, "site"), "pays"));
  return pays.empty() ? "CD" : pays;
}

double ngDuProjet(const Json& projet) {
  const double saisi = nombre(champ(champ(projet, "terre"), "Ng"), 0);
  if (saisi > 0) return saisi;
  const double lat = nombre(champ(champ(projet, "site"), "lat"), 0);
  return ngPays(paysDuProjet(projet), std::abs(lat) <= 15 ? 10 : 3);
}

Json versJson() {
  Json sols = Json::array();
  for (const Sol& s : SOLS) sols.push_back({std::string(s.code), std::string(s.libelle), s.rho});
  Json ng = Json::object();
  for (const DensiteFoudre& d : NG_PAYS) ng[std::string(d.pays)] = d.ng;
  return {{"R_TERRE_MAX", R_TERRE_MAX},
          {"SOLS", sols},
          {"NG_PAYS", ng},
          {"RHO_CU", RHO_CU},
          {"DU_DC_MAX", DU_DC_MAX},
          {"DU_BAT_MAX", DU_BAT_MAX},
          {"DU_AC_MAX", DU_AC_MAX},
          {"PR_STOCKAGE", PR_STOCKAGE},
          {"PR_RESEAU", PR_RESEAU},
          {"K_ISC", K_ISC},
          {"T_CELLULE_MAX", T_CELLULE_MAX},
          {"DOD_LFP", DOD_LFP},
          {"DOD_PLOMB", DOD_PLOMB},
          {"REND_BAT", REND_BAT},
          {"REND_OND", REND_OND}};
}

}  // namespace tessaro::param
