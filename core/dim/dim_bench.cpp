// Figures of the sizing: the recalculation of the example project (needs, proposal with its correction
// loop, strings; the hourly engine is not part of it), and the correction loop's worst case, 30 rounds on
// a large array whose inverter takes one string per tracker.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "appel/appel.h"
#include "coquille/recalcul.h"
#include "data/donnees.h"
#include "dim/proposition.h"

namespace tessaro::dim {
namespace {

Json exemple() {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar");
  return analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
}

void RecalculExemple(benchmark::State& state) {
  const Json projet = exemple();
  if (!projet.is_object()) {
    state.SkipWithError("exemple.tsolar introuvable");
    return;
  }
  coquille::recalculer(projet, {});  // libraries and the quick hourly profile built once
  for (auto _ : state) benchmark::DoNotOptimize(coquille::recalculer(projet, {}));
}
BENCHMARK(RecalculExemple)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The page's own call after an edit, the engine cached: the project as JSON text in, {P, R, toasts} as
// text out, without the engine's hourly series (0, as the page asks) and with them (1).
void RecalculDeLaPage(benchmark::State& state) {
  const Json projet = exemple();
  if (!projet.is_object()) {
    state.SkipWithError("exemple.tsolar introuvable");
    return;
  }
  const std::string args = Json::array({projet, {{"series", state.range(0) == 1}}}).dump();
  std::string sortie;
  appel("TSApp.recalculer", args, sortie);
  for (auto _ : state) {
    appel("TSApp.recalculer", args, sortie);
    benchmark::DoNotOptimize(sortie.data());
  }
  state.counters["octets"] = static_cast<double>(sortie.size());
}
BENCHMARK(RecalculDeLaPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 100 kWp of 400 W panels on a hybrid inverter whose sheet lacks its tracker current: the strings fall
// back to one string per tracker and every round of the loop adds one unit, up to the 30 rounds.
void BoucleDeCorrectionPireCas(benchmark::State& state) {
  const Json perso = Json::array({{{"type", "onduleur"}, {"id", "pire-ond"}, {"fab", "Essai"}, {"mod", "H5"},
                                   {"kind", "hybride"}, {"pac", 5000}, {"pic", 10000}, {"ubat", 48}, {"vmax", 250},
                                   {"mppt", {100, 230}}, {"nmppt", 1}, {"parallele", 60}, {"verifie", true},
                                   {"src", "fiche d'essai"}}});
  const Json projet = {{"systeme", "hybride"},
                       {"kwcImpose", 100},
                       {"besoins", Json::array({{{"w", 2000}, {"h", 5}}})},
                       {"materiel", {{"panneau", "nv-f400"}, {"onduleur", "pire-ond"},
                                     {"choix", {{"pan", "modele"}, {"ond", "modele"}, {"bat", "auto"}}}}}};
  const Json& tsdata = donnees::avecPerso(perso);
  int tours = 0;
  for (auto _ : state) {
    const Proposition p = proposer(demandesDu(projet, tsdata));
    tours = p.tours;
    benchmark::DoNotOptimize(p.nOnd);
  }
  state.counters["tours"] = tours;
}
BENCHMARK(BoucleDeCorrectionPireCas)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaro::dim
