// Cost of TSMoteur.calculer on the example hybrid project after the recalculation's sizing: the whole
// engine (production, dispatch, economics and electrical steps that are registered), Monte-Carlo off,
// cache bypassed (also through the JSON call, as core.wasm receives it); and the 100 Monte-Carlo years of a random grid on their own.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "appel/appel.h"
#include "commun/js.h"
#include "coquille/recalcul.h"
#include "moteur/moteur.h"

namespace tessaro::moteur {
namespace {

struct Exemple {
  Json projet, resultats;
};

Exemple exemple() {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar");
  Exemple e;
  e.projet = analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
  if (!e.projet.is_object()) return e;
  const coquille::Recalcul r = coquille::recalculer(e.projet, {});
  for (const auto& [membre, valeur] : r.sections.items()) e.projet[membre] = valeur;
  e.resultats = r.R;
  return e;
}

void CalculerExemple(benchmark::State& state, bool monteCarlo, const char* reseau) {
  Exemple e = exemple();
  if (!e.projet.is_object()) {
    state.SkipWithError("exemple.tsolar introuvable");
    return;
  }
  if (reseau) e.projet["hybride"]["reseau"] = reseau;
  const Json options{{"forcer", true}, {"monteCarlo", monteCarlo}};
  const Json premier = calculer(e.projet, e.resultats, options);
  if (!premier.is_object() || !premier["erreurs"].empty()) {
    state.SkipWithError("le moteur signale des erreurs sur l'exemple");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(calculer(e.projet, e.resultats, options));
}

void MoteurExemple(benchmark::State& state) { CalculerExemple(state, false, nullptr); }

// The same call as the page makes it through core.wasm, JSON text in and out: the native side of
// tools/mesurer-wasm.mjs.
void AppelMoteurExemple(benchmark::State& state) {
  const Exemple e = exemple();
  if (!e.projet.is_object()) {
    state.SkipWithError("exemple.tsolar introuvable");
    return;
  }
  const std::string args =
      js::stringify(Json::array({e.projet, e.resultats, Json{{"forcer", true}, {"monteCarlo", false}}}));
  std::string sortie;
  for (auto _ : state) {
    appel("TSMoteur.calculer", args, sortie);
    benchmark::DoNotOptimize(sortie.data());
  }
}
void MoteurExempleMonteCarlo100(benchmark::State& state) { CalculerExemple(state, true, "aleatoire"); }

BENCHMARK(MoteurExemple)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(AppelMoteurExemple)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MoteurExempleMonteCarlo100)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tessaro::moteur
