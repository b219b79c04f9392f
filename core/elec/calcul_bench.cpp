// Cost of the whole electrical calculation of a hybrid site (JSON in and out, as the engine calls
// it): three inverters, two storage cabinets, a main board, grid and generator.

#include <benchmark/benchmark.h>

#include "elec/calcul.h"

namespace {

using namespace tessaro;

void BM_ElecCalculer(benchmark::State& state) {
  const Json projet = Json::parse(R"({
    "systeme": "hybride",
    "materiel": {"panneau": "nv-f443", "onduleur": "co-3-6k-lp1", "batterie": "hu-luna-215-2s10", "nOnd": 3,
                 "nbS": 1, "nbP": 2},
    "groupe": {"kva": 60, "n": 1},
    "elec": {"regime": "TN", "transfoKva": 250},
    "batiment": {"L": 30, "l": 15, "h": 5}})");
  const Json resultats = Json::parse(R"({
    "chaines": {"ns": 9, "nStr": 12, "vmp": 371.7, "tmin": 12},
    "cables": {"dc": {"S": 4, "L": 32}, "nOnd": 3,
               "ess": {"n": 2, "S": 70, "nc": 1, "I": 171.5, "calibre": 200, "L": 12},
               "ac": {"S": 4, "n": 1, "L": 10, "I": 17.2, "calibre": 20, "tri": true, "nOnd": 3,
                      "calT": 500, "LT": 15, "ST": 240, "nT": 1}}})");
  for (auto _ : state) benchmark::DoNotOptimize(elec::calculer(projet, resultats));
}
BENCHMARK(BM_ElecCalculer)->Unit(benchmark::kMicrosecond);

}  // namespace
