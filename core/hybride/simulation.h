#pragma once
// TSHybride.simuler: the site's year with its load, grid, battery and generator; the monthly table,
// the representative periods, the battery's ageing, the proof of the required autonomy, the converter
// check and, for a random grid, the Monte-Carlo years.

#include <cstdint>
#include <vector>

#include "commun/json.h"
#include "hybride/dispatch.h"
#include "hybride/reseau.h"

namespace tessaro::hybride {

// Proof that the battery carries the kept loads (critical + priority) for `heures` hours from hour
// `debut` of day `jour`, starting at `socDepart`.
struct Preuve {
  bool ok = true;
  int heures = 0, servies = 0, jour = 0;
  double socFin = 0, socDepart = 1;
  Json detail = Json::array();
};
Preuve preuveAutonomie(const double* pv, const double* charge, const Batterie& b, const Parts& parts, int heures,
                       int debut, double socDepart, int jour);
Json ecrirePreuve(const Preuve& p);

// The day (0–364) with the least PV.
int pireJour(const double* pv);

// Statistics over Monte-Carlo years.
struct AnneeTiree {
  double ens = 0, heuresGE = 0, litres = 0, lolp = 0;
};
// Years [debut, fin) of the random grid (seed 1000 + k × 7919); storage of `travail` reused.
void anneesTirees(const Json& projet, const double* pv, const double* charge, const Batterie& b, const Groupe& g,
                  const OptionsAnnee& o, int debut, int fin, std::vector<AnneeTiree>& sortie, Annee& travail,
                  Reseau& reseauTravail);
Json resumeMonteCarlo(const std::vector<AnneeTiree>& annees);
Json ecrireAnneesTirees(const std::vector<AnneeTiree>& annees);
std::vector<AnneeTiree> lireAnneesTirees(const Json& j);

// The whole simulation as the engine's `hyb` object. Options: `charge`, `reseau`, `batterie`, `groupe`
// (records that replace the project's), `injection`, `monteCarlo` (false to skip), `annees` (100), `dc`
// ({etaInv, pac} of a DC coupling). An error answer when pvLocal has not 8,760 values.
Json simuler(const Json& projet, const Json& resultats, const std::vector<double>& pvLocal, const Json& options);

}  // namespace tessaro::hybride
