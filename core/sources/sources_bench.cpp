// Figures of the sources and main board: TSSources.calcul on the example, and the earthing and the
// sources together as the recalculation runs them.

#include <benchmark/benchmark.h>

#include "coquille/exemple_bench.h"
#include "sources/tgbt.h"
#include "terre/terre.h"

namespace tessaro::sources {
namespace {

void SourcesExemple(benchmark::State& state) {
  coquille::ExempleRecalcule e;
  if (!coquille::lireExempleRecalcule(e)) return state.SkipWithError("exemple.tsolar introuvable");
  for (auto _ : state) benchmark::DoNotOptimize(calcul(e.vue, e.R));
}
BENCHMARK(SourcesExemple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void TerreEtSourcesExemple(benchmark::State& state) {
  coquille::ExempleRecalcule e;
  if (!coquille::lireExempleRecalcule(e)) return state.SkipWithError("exemple.tsolar introuvable");
  for (auto _ : state) {
    benchmark::DoNotOptimize(terre::calcul(e.vue, e.R));
    benchmark::DoNotOptimize(calcul(e.vue, e.R));
  }
}
BENCHMARK(TerreEtSourcesExemple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaro::sources
