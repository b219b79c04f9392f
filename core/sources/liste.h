#pragma once
// The site's energy sources (`P.sources`) with their priorities: the project's own list, else the
// default one, ordered principale → secondaire → secours (equal priorities keep the list order).

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::sources {

struct Source {
  std::string type;  // "reseau", "groupe", "solaire"
  std::string nom;
  double kva = 0;    // 0: not given
  std::string prio;  // "principale", "secondaire", "secours"
};

// Default list: for a system with a grid "Réseau " + the utility's short name, principale; with a
// generator rating in `groupe.kva` "Groupe électrogène" of that rating, secours (principale when first);
// unless the system is "reseau" without PV, "Solaire", secondaire (principale when first).
std::vector<Source> parDefaut(const Json& projet);
// The project's list when it has one, else the default one.
std::vector<Source> lire(const Json& projet);
// Stable order by priority.
std::vector<Source> ordre(std::vector<Source> liste);
std::vector<Source> ordonnees(const Json& projet);
// The non-solar sources in order: S1, S2, … of the transfer switches.
std::vector<Source> nonSolaires(const Json& projet);

Json versJson(const std::vector<Source>& liste);
std::vector<Source> depuisJson(const Json& liste);

}  // namespace tessaro::sources
