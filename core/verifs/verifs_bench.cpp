// Figures of the checks and the boards: TSU12.verifs and TSU12.coffret on the example's project and
// results, as the recalculation calls them.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "coquille/recalcul.h"
#include "verifs/coffret.h"
#include "verifs/verifs.h"

namespace tessaro::verifs {
namespace {

void VerifsEtCoffretExemple(benchmark::State& state) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar");
  const Json projet = analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
  if (!projet.is_object()) {
    state.SkipWithError("exemple.tsolar introuvable");
    return;
  }
  const coquille::Recalcul r = coquille::recalculer(projet, {});
  const Json vue = coquille::vueDuProjet(projet, r.sections);
  for (auto _ : state) {
    benchmark::DoNotOptimize(coffret(vue, r.R));
    benchmark::DoNotOptimize(verifs(vue, r.R));
  }
}
BENCHMARK(VerifsEtCoffretExemple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaro::verifs
