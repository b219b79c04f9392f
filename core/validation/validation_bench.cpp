// Reading time of the comparisons with reference programs: the sample PVsyst report (text) and HOMER export.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "validation/validation.h"

namespace {

// Reads a whole file of the repository's validation samples into a string, so that reading the
// file stays outside the timed loops.
std::string echantillon(const char* nom) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/validation/" + nom);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void BM_RapportPVsyst(benchmark::State& etat) {
  const std::string texte = echantillon("pvsyst-100kwp-kwh.txt");
  // Each iteration times both the split of the text into lines and the reading of the table;
  // DoNotOptimize keeps the result from being discarded.
  for (auto _ : etat) benchmark::DoNotOptimize(tessaro::validation::lireRapport(tessaro::validation::lignesDuTexte(texte)));
}
BENCHMARK(BM_RapportPVsyst);

void BM_SerieHOMER(benchmark::State& etat) {
  const std::string csv = echantillon("homer-8760.csv");
  // Only the grid energy is given, so the comparison yields just the solar row.
  const tessaro::Json moteur = {{"prod", {{"eGrid", 4380}}}};
  for (auto _ : etat) benchmark::DoNotOptimize(tessaro::validation::comparerHOMER(csv, moteur));
}
// Reported in milliseconds, because one iteration parses 8 760 hourly lines.
BENCHMARK(BM_SerieHOMER)->Unit(benchmark::kMillisecond);

}  // namespace
