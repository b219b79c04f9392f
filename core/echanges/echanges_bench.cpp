// Time of the XLSX writer on an hourly year: 8,760 rows × 12 columns of numbers under a header row.

#include <benchmark/benchmark.h>

#include "commun/json.h"
#include "echanges/xlsx.h"

namespace {

tessaro::Json anneeHoraire() {
  tessaro::Json lignes = tessaro::Json::array();
  tessaro::Json entete = tessaro::Json::array();
  for (int c = 0; c < 12; ++c) entete.push_back("Colonne " + std::to_string(c + 1));
  lignes.push_back(entete);
  for (int h = 0; h < 8760; ++h) {
    tessaro::Json ligne = tessaro::Json::array();
    // The values vary by row and column and are mostly non-integers. For example, h = 1 and c = 0
    // give 37 / 7, about 5.29, so number formatting gets exercised.
    for (int c = 0; c < 12; ++c) ligne.push_back(((h * 37 + c * 101) % 10007) / 7.0);
    lignes.push_back(std::move(ligne));
  }
  return tessaro::Json::array({tessaro::Json::object({{"nom", "Horaire"}, {"lignes", std::move(lignes)}})});
}

void XlsxAnneeHoraire(benchmark::State& etat) {
  const tessaro::Json feuilles = anneeHoraire();
  std::size_t taille = 0;
  // Each iteration writes the whole workbook; the size of the last one is reported as the octets
  // counter.
  for (auto _ : etat) {
    const std::string xlsx = tessaro::echanges::ecrireXlsx(feuilles, "Essai");
    taille = xlsx.size();
    benchmark::DoNotOptimize(xlsx.data());
  }
  etat.counters["octets"] = static_cast<double>(taille);
}
BENCHMARK(XlsxAnneeHoraire)->Unit(benchmark::kMillisecond);

}  // namespace
