// Figures of the earthing design: TSTerre.calcul on the example's project and results, as the
// recalculation calls it after the bill of materials.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "coquille/recalcul.h"
#include "terre/terre.h"

namespace tessaro::terre {
namespace {

void TerreExemple(benchmark::State& state) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar");
  const Json projet = analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
  if (!projet.is_object()) {
    state.SkipWithError("exemple.tsolar introuvable");
    return;
  }
  const coquille::Recalcul r = coquille::recalculer(projet, {});
  const Json vue = coquille::vueDuProjet(projet, r.sections);
  for (auto _ : state) benchmark::DoNotOptimize(calcul(vue, r.R));
}
BENCHMARK(TerreExemple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaro::terre
