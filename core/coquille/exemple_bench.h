// The example project of the repository, recalculated once: the fixture of the benchmarks that time one
// stage of the recalculation on the project view and the results that stage sees.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "coquille/recalcul.h"

namespace tessaro::coquille {

struct ExempleRecalcule {
  Json vue;  // the project as the stages read it (sized sections, monthly weather only)
  Json R;    // the recalculation's results
};

/** False when the example cannot be read (the benchmark then reports it instead of timing nothing). */
inline bool lireExempleRecalcule(ExempleRecalcule& e) {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar");
  const Json projet = analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
  if (!projet.is_object()) return false;
  Recalcul r = recalculer(projet, {});
  e.vue = vueDuProjet(projet, r.sections);
  e.R = std::move(r.R);
  return true;
}

}  // namespace tessaro::coquille
