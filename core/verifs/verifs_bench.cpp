// Figures of the checks and the boards: TSU12.verifs and TSU12.coffret on the example's project and
// results, as the recalculation calls them.

#include <benchmark/benchmark.h>

#include "coquille/exemple_bench.h"
#include "verifs/coffret.h"
#include "verifs/verifs.h"

namespace tessaro::verifs {
namespace {

void VerifsEtCoffretExemple(benchmark::State& state) {
  coquille::ExempleRecalcule e;
  if (!coquille::lireExempleRecalcule(e)) return state.SkipWithError("exemple.tsolar introuvable");
  for (auto _ : state) {
    benchmark::DoNotOptimize(coffret(e.vue, e.R));
    benchmark::DoNotOptimize(verifs(e.vue, e.R));
  }
}
BENCHMARK(VerifsEtCoffretExemple)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaro::verifs
