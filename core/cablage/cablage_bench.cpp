// Cost of the cabling stage (cables, protections, bill of materials) and of the typical-day stage
// (two simulations) on a villa of 14 panels in 2 rows with a 48 V bank, the equipment taken from the
// built-in catalogue.

#include <benchmark/benchmark.h>

#include "cablage/etape.h"
#include "jour/etape.h"

namespace {

using namespace tessaro;

// Twelve loads from 50 to 270 W, with quantities of 1 to 3 and 2 to 10 hours each; the equipment
// is named by catalogue identifiers, with one series battery and two in parallel.
Json projet() {
  Json besoins = Json::array();
  for (int i = 0; i < 12; ++i) besoins.push_back({{"w", 50 + 20 * i}, {"qte", 1 + i % 3}, {"h", 2 + i % 9}, {"nuit", 0.4}});
  return {{"systeme", "hybride"},
          {"archi", {{"ats", true}}},
          {"groupe", {{"kva", 5}}},
          {"besoins", besoins},
          {"meteo", {{"lat", -4.3}, {"ghi", {4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4, 4.2, 4.4, 4.5, 4.5, 4.4}}}},
          {"materiel", {{"panneau", "nv-f443"}, {"onduleur", "co-3-6k-lp1"}, {"batterie", "co-seg51"},
                        {"nOnd", 1}, {"nbS", 1}, {"nbP", 2}}},
          {"champ", {{"pose", "surimpose"}}},
          {"batiment", {{"h", 3.2}, {"couverture", "tole"}}}};
}

// Fourteen panel centres in two rows of 7: 1.05 m apart along a row, with integer division i / 7
// placing the second row 2.2 m back.
Json resultats() {
  Json panneaux = Json::array();
  for (int i = 0; i < 14; ++i) panneaux.push_back({{"centre", {1.05 * (i % 7), 3.5, -2.2 * (i / 7)}}});
  return {{"chaines", {{"ns", 7}, {"nStr", 2}, {"nPan", 14}, {"parMppt", 1}, {"mppt", {{"n", 2}}},
                       {"vmp", 289.1}, {"voc", 355.8}, {"isc", 11.6}}},
          {"calepinage", {{"panneaux", panneaux}, {"rangees", 2},
                          {"rangeesInfo", Json::array({{{"long", 7.3}, {"n", 7}}, {{"long", 7.3}, {"n", 7}}})}}}};
}

// R is copied from R0 on every pass because the stage writes into it, so each run starts from the
// same input; the copy is counted in the timing.
void BM_EtapeCablage(benchmark::State& etat) {
  const Json P = projet();
  const Json R0 = resultats();
  for (auto _ : etat) {
    Json R = R0;
    cablage::etapeCablage(P, R);
    // Keeps the stage's output from being optimised away.
    benchmark::DoNotOptimize(R);
  }
}
// Results are reported in microseconds.
BENCHMARK(BM_EtapeCablage)->Unit(benchmark::kMicrosecond);

// Times the typical-day stage on the same project and results as the cabling stage above.
void BM_EtapeJourType(benchmark::State& etat) {
  const Json P = projet();
  const Json R0 = resultats();
  for (auto _ : etat) {
    Json R = R0;
    jour::etapeJourType(P, R);
    benchmark::DoNotOptimize(R);
  }
}
BENCHMARK(BM_EtapeJourType)->Unit(benchmark::kMicrosecond);

}  // namespace
