// Figures of the technical room: the room model of the example (every device, terminal and proposed
// connection), and the routes of all its cables, as the drawer asks for them after each change.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cab3d/cab3d.h"
#include "coquille/recalcul.h"

namespace tessaro::cab3d {
namespace {

struct Exemple {
  Json P, R;
};

Exemple exemple() {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar");
  Exemple e;
  e.P = analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
  if (e.P.is_object()) e.R = coquille::recalculer(e.P, {}).R;
  return e;
}

void Cab3dModeleExemple(benchmark::State& state) {
  const Exemple e = exemple();
  if (!e.P.is_object()) return state.SkipWithError("exemple.tsolar introuvable");
  for (auto _ : state) benchmark::DoNotOptimize(modele(e.P, e.R));
}
BENCHMARK(Cab3dModeleExemple)->Unit(benchmark::kMicrosecond);

void Cab3dCheminsExemple(benchmark::State& state) {
  const Exemple e = exemple();
  if (!e.P.is_object()) return state.SkipWithError("exemple.tsolar introuvable");
  const Json m = modele(e.P, e.R);
  for (auto _ : state) benchmark::DoNotOptimize(chemins(m, nullptr));
}
BENCHMARK(Cab3dCheminsExemple)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessaro::cab3d
