// Cost of a multi-site run: 100 sites sized and simulated one after the other in one process, as
// `tessaro-calc calculer` recalculates a project (sizing, strings, cables, shading study, typical days,
// hourly engine, economics). The sites cycle through the test projects (grid, hybrid, off-grid, DC bus,
// AC coupling, pumping, street lights, ground plant) and spread over latitudes 45° S to 55° N and
// longitudes 120° W to 150° E, each with its own monthly weather, so every site builds its own
// synthetic year and no result comes from a cache of the previous site.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "coquille/recalcul.h"

namespace tessaro {
namespace {

constexpr int NOMBRE_SITES = 100;

const char* const PROJETS[] = {"reseau-residentiel", "hybride-groupe",  "autonome",      "bus-dc",
                               "couplage-ac",        "hemisphere-nord", "hemisphere-sud", "sept-onduleurs",
                               "quatre-hybrides",    "pompage",         "lampadaire",    "centrale-sol-100"};

Json lireProjet(const std::string& nom) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/projets/" + nom + ".tsolar");
  return analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
}

// Site k: a project of the cycle moved to its own place, its monthly irradiation scaled by 0.7–1.3 and
// its temperatures shifted by −6 to +6 °C.
Json site(const Json& modele, int k) {
  Json p = modele;
  const double lat = -45 + 100.0 * ((k * 37) % NOMBRE_SITES) / NOMBRE_SITES;
  const double lon = -120 + 270.0 * ((k * 61) % NOMBRE_SITES) / NOMBRE_SITES;
  const double echelle = 0.7 + 0.6 * ((k * 13) % 11) / 10.0;
  const double decalage = -6 + 12.0 * ((k * 7) % 13) / 12.0;
  p["nom"] = "Site " + std::to_string(k + 1);
  p["site"]["lat"] = lat;
  p["site"]["lon"] = lon;
  p["site"].erase("tz");
  Json& m = p["meteo"];
  m["lat"] = lat;
  m["lon"] = lon;
  for (Json& v : m["ghi"]) v = nombre(v, 0) * echelle;
  for (const char* serie : {"t", "tmin", "tmax"})
    if (m[serie].is_array())
      for (Json& v : m[serie]) v = nombre(v, 25) + decalage;
  return p;
}

std::vector<Json> sites() {
  std::vector<Json> modeles;
  for (const char* nom : PROJETS) modeles.push_back(lireProjet(nom));
  std::vector<Json> liste;
  for (int k = 0; k < NOMBRE_SITES; ++k) {
    const Json& modele = modeles[k % modeles.size()];
    if (!modele.is_object()) return {};
    liste.push_back(site(modele, k));
  }
  return liste;
}

void BM_CentSites(benchmark::State& etat) {
  const std::vector<Json> liste = sites();
  if (liste.empty()) {
    etat.SkipWithError("projets d'essai introuvables");
    return;
  }
  coquille::OptionsRecalcul options;
  options.avecEtude = true;
  double energie = 0;
  int avecMoteur = 0;
  for (auto _ : etat) {
    energie = 0;
    avecMoteur = 0;
    for (const Json& p : liste) {
      const coquille::Recalcul r = coquille::recalculer(p, options);
      const Json& prod = champ(champ(r.R, "moteur"), "prod");
      if (prod.is_object()) {
        ++avecMoteur;
        energie += nombre(champ(prod, "eGrid"), 0);
      }
      benchmark::DoNotOptimize(r.R);
    }
  }
  // Every site must have gone through the hourly engine, or the figure measures less than it claims.
  if (avecMoteur != NOMBRE_SITES) etat.SkipWithError("un site n'est pas passé par le moteur horaire");
  etat.counters["sites"] = avecMoteur;
  etat.counters["MWh"] = energie / 1000;
}
BENCHMARK(BM_CentSites)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tessaro
