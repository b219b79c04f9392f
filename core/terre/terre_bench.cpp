// Figures of the earthing design: TSTerre.calcul on the example's project and results, as the
// recalculation calls it after the bill of materials.

#include <benchmark/benchmark.h>

#include "coquille/exemple_bench.h"
#include "terre/terre.h"

namespace tessaro::terre {
namespace {

void TerreExemple(benchmark::State& state) {
  coquille::ExempleRecalcule e;
  if (!coquille::lireExempleRecalcule(e)) return state.SkipWithError("exemple.tsolar introuvable");
  for (auto _ : state) benchmark::DoNotOptimize(calcul(e.vue, e.R));
}
BENCHMARK(TerreExemple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaro::terre
