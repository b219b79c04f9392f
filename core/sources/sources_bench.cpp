// Figures of the sources and main board: TSSources.calcul on the example, and the earthing and the
// sources together as the recalculation runs them.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "coquille/recalcul.h"
#include "sources/tgbt.h"
#include "terre/terre.h"

namespace tessaro::sources {
namespace {

struct Exemple {
  Json vue, R;
};

bool lireExemple(Exemple& e) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar");
  const Json projet = analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
  if (!projet.is_object()) return false;
  const coquille::Recalcul r = coquille::recalculer(projet, {});
  e.vue = coquille::vueDuProjet(projet, r.sections);
  e.R = r.R;
  return true;
}

void SourcesExemple(benchmark::State& state) {
  Exemple e;
  if (!lireExemple(e)) return state.SkipWithError("exemple.tsolar introuvable");
  for (auto _ : state) benchmark::DoNotOptimize(calcul(e.vue, e.R));
}
BENCHMARK(SourcesExemple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void TerreEtSourcesExemple(benchmark::State& state) {
  Exemple e;
  if (!lireExemple(e)) return state.SkipWithError("exemple.tsolar introuvable");
  for (auto _ : state) {
    benchmark::DoNotOptimize(terre::calcul(e.vue, e.R));
    benchmark::DoNotOptimize(calcul(e.vue, e.R));
  }
}
BENCHMARK(TerreEtSourcesExemple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaro::sources
