// Scene geometry: the layout of a large field and its yearly shading study with the engine's table.

#include <benchmark/benchmark.h>

#include "data/donnees.h"
#include "scene/calepinage.h"
#include "scene/etude.h"

namespace tessaro::scene {
namespace {

// A 70 × 80 m ground field at 10° N taking 1,000 panels, with 20 obstacles around it.
Json grandChamp() {
  // Roof "sol" makes the whole 70 × 80 m footprint one ground face. The obstacles array starts
  // empty and is filled below.
  Json P = Json::parse(R"({
    "site": {"lat": 10, "lon": 15.3, "modele": "cite"},
    "meteo": {"lat": 10, "lon": 15.3,
              "ghi": [5.6, 6.1, 6.3, 6.0, 5.5, 5.0, 4.6, 4.5, 4.9, 5.2, 5.5, 5.5],
              "t": [26, 28, 30, 31, 30, 28, 26, 26, 27, 28, 27, 26]},
    "batiment": {"toit": "sol", "L": 70, "l": 80, "h": 3, "pente": 0, "rot": 0},
    "champ": {"pose": "sol", "incl": 0, "portrait": true},
    "materiel": {"panneau": "nv-f550"},
    "obstacles": []
  })");
  const char* types[] = {"manguier", "maison2", "poteau", "palmier", "citerne"};
  // Odd i puts an obstacle east at x = 40 + i, even i puts it west at x = −(40 + i). z runs from
  // −35 by steps of 4 up to 41, and the five types repeat four times.
  for (int i = 0; i < 20; ++i) {
    const double cote = i % 2 ? 1 : -1;
    P["obstacles"].push_back({{"type", types[i % 5]}, {"x", cote * (40 + i)}, {"z", -35 + 4 * i}, {"rot", 0}});
  }
  return P;
}

// The layout is written as the same JSON that calculerEtude reads.
Json calepinageDe(const Json& P, int n) {
  const Json& bib = donnees::integrees();
  const Json& pan = panneauDuProjet(P, bib);
  return ecrireCalepinage(calepinage(P, n, pan, bib), pan);
}

void BM_Calepinage1000(benchmark::State& state) {
  const Json P = grandChamp();
  // Only the layout computation and its JSON writing are timed.
  for (auto _ : state) benchmark::DoNotOptimize(calepinageDe(P, 1000));
}
BENCHMARK(BM_Calepinage1000)->Unit(benchmark::kMillisecond);

void BM_EtudeEtTable1000Panneaux20Obstacles(benchmark::State& state) {
  const Json P = grandChamp();
  // The layout is built once outside the loop, so each iteration times only the study and the
  // table. Empty options mean default losses.
  const Json cal = calepinageDe(P, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(calculerEtude(P, cal, donnees::integrees(), {}));
}
BENCHMARK(BM_EtudeEtTable1000Panneaux20Obstacles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaro::scene
