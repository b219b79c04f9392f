// Cost of the economics of a hybrid site: the whole analysis (five scenarios, sensitivities, battery
// options) and the optimisation (30 yearly dispatches), inputs already read, as the engine calls them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "finance/scenarios.h"

namespace {

using namespace tessaro;

// A bank branch of 10 kW peak with a 20 kWp array, 40 kWh of storage, a 20 kVA generator and a grid
// absent from 18:00 to 23:00.
Json projetAgence() {
  return Json::parse(R"({"systeme": "hybride", "nom": "Agence bancaire",
    "hybride": {"kwh": 40, "pcs": 15, "geKva": 20, "injection": true},
    "groupe": {"kva": 20, "n": 1},
    "eco": {"devise": "USD", "snel": 0.15, "carburant": 1.4, "fin": {"rachat": 0.05}}})");
}

// A clear-sky-like day (sine from 6:00 to 18:00) with a seasonal swing, 20 kWp.
Json pvLocal() {
  Json pv = Json::array();
  for (int k = 0; k < 8760; ++k) {
    const int h = k % 24, d = k / 24;
    const double saison = 0.85 + 0.15 * std::cos(2 * M_PI * (d - 30) / 365.0);
    pv.push_back(h >= 6 && h < 18 ? 16 * saison * std::sin(M_PI * (h - 6 + 0.5) / 12) : 0.0);
  }
  return pv;
}

Json charge() {
  std::vector<double> kw(8760);
  for (int k = 0; k < 8760; ++k) kw[k] = k % 24 >= 8 && k % 24 < 17 ? 10 : 3;
  return Json{{"kw", kw}, {"pointe", 10}, {"partCritique", 0.4}, {"partPrioritaire", 0.4}};
}

Json contexte() {
  std::vector<int> dispo(8760);
  for (int k = 0; k < 8760; ++k) dispo[k] = k % 24 >= 18 && k % 24 < 23 ? 0 : 1;
  return Json{{"kwc", 20}, {"kwac", 15}, {"deg", 0.5}, {"reseau", {{"mode", "calendrier"}, {"dispo", dispo}}}};
}

struct Entrees {
  Json projet = projetAgence(), resultats = Json::object(), pv = pvLocal(), load = charge(), ctx = contexte();
};

void BM_Analyser(benchmark::State& state) {
  const Entrees e;
  finance::Site site;
  finance::lireSite(e.projet, e.resultats, e.pv, e.load, e.ctx, site);
  finance::Travail w;
  for (auto _ : state) benchmark::DoNotOptimize(finance::analyser(site, w));
}
BENCHMARK(BM_Analyser)->Unit(benchmark::kMillisecond);

void BM_Optimiser(benchmark::State& state) {
  const Entrees e;
  finance::Site site;
  finance::lireSite(e.projet, e.resultats, e.pv, e.load, e.ctx, site);
  finance::Travail w;
  for (auto _ : state) benchmark::DoNotOptimize(finance::optimiser(site, w));
}
BENCHMARK(BM_Optimiser)->Unit(benchmark::kMillisecond);

// The entry as the engine calls it: JSON in (8,760-value series) and out.
void BM_OptimiserJson(benchmark::State& state) {
  const Entrees e;
  for (auto _ : state) benchmark::DoNotOptimize(finance::optimiser(e.projet, e.resultats, e.pv, e.load, e.ctx));
}
BENCHMARK(BM_OptimiserJson)->Unit(benchmark::kMillisecond);

}  // namespace
