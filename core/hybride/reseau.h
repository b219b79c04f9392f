#pragma once
// Grid availability over the year: no grid, a permanent grid, daily outage windows, or random outages
// drawn from mulberry32 (exponential gaps and durations).

#include <cstdint>
#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::hybride {

struct Reseau {
  std::vector<std::uint8_t> dispo;  // 8,760 flags, 1 = present
  std::string mode, txt;
  int heuresAbsent = 0;
};

// The mode of the project: the `hybride.reseau` setting, else by system type.
std::string modeReseau(const Json& projet);
// The year for the project; `graine` seeds the random outages.
void reseau(const Json& projet, std::uint32_t graine, Reseau& sortie);
// Random outages alone: n per day on average, mean duration d hours (storage of `dispo` reused).
void coupuresAleatoires(double n, double d, std::uint32_t graine, std::vector<std::uint8_t>& dispo);
// Daily windows "a-b, c-d" into the 24 hours (absent when a ≤ h < b, across midnight when a > b);
// the text lists the windows read. False when no window could be read.
bool fenetresDuJour(std::string_view texte, bool absent[24], std::string& txt);
Json ecrireReseau(const Reseau& r, bool avecSerie);

}  // namespace tessaro::hybride
