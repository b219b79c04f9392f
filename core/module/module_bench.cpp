// Cost of the module model: one operating point (once or twice per daylight hour), its parts, and one
// fit of the reference parameters (once per distinct panel, on the first recalculation).

#include <benchmark/benchmark.h>

#include "module/module.h"
#include "module/essai_module.h"

namespace {

using namespace tessaro::module;

void BM_Point(benchmark::State& etat) {
  const FicheModule f = fiche550();
  parametres(f);  // the fit happens once, before timing
  double S = 100;
  for (auto _ : etat) {
    benchmark::DoNotOptimize(point(f, S, 45));
    S = S < 1100 ? S + 13.7 : 100;
  }
}
BENCHMARK(BM_Point);

void BM_Mpp(benchmark::State& etat) {
  const ParametresReference r = ajusterParametres(fiche550());
  double S = 100;
  for (auto _ : etat) {
    benchmark::DoNotOptimize(mpp(conditions(r, S, 45)));
    S = S < 1100 ? S + 13.7 : 100;
  }
}
BENCHMARK(BM_Mpp);

void BM_Courant(benchmark::State& etat) {
  const ParametresDiode p = conditions(ajusterParametres(fiche550()), 800, 45);
  double V = 0;
  for (auto _ : etat) {
    benchmark::DoNotOptimize(courant(V, p));
    V = V < 46 ? V + 0.37 : 0;
  }
}
BENCHMARK(BM_Courant);

void BM_AjustementParametres(benchmark::State& etat) {
  const FicheModule f = fiche550();
  for (auto _ : etat) benchmark::DoNotOptimize(ajusterParametres(f));
}
BENCHMARK(BM_AjustementParametres)->Unit(benchmark::kMillisecond);

}  // namespace
