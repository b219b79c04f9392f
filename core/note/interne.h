#pragma once
// Shared pieces of the calculation note (not part of its interface).

#include <string>
#include <string_view>
#include <vector>

#include "commun/json.h"

namespace tessaro::note {

// A number as a person reads it (French format, fixed decimals).
std::string fr(double x, int decimales = 0);

// The check text of a value against a target met from `tolerance` × target, whose sign always agrees
// with the verdict: "Pac 4 900 W ≥ 98 % de 5 000 W (4 900 W)" passes, "… < …" fails.
std::string comparaison(double valeur, double cible, double tolerance, std::string_view unite, std::string_view nom);

// {id, titre, etapes}.
Json chapitre(std::string_view id, std::string_view titre, Json etapes);

// One cable line whose voltage drop the note and the workbook compute: ΔU % = k × ρ × L × I / (S × n × U) × 100.
struct LigneChute {
  std::string titre, nom, origineU, origineI;
  bool dc = false;
  double k = 2, L = 0, I = 0, S = 0, n = 1, U = 0, limite = 0;
};
// The calculated lines of R.cables: the PV strings (DC) and the inverter output (AC), each when its section,
// length and current are known.
std::vector<LigneChute> chutes(const Json& projet, const Json& R);
double chute(const LigneChute& x);

// The chapter "Pourquoi ce matériel ?", or null.
Json choix(const Json& projet, const Json& R, const Json& tsdata);

}  // namespace tessaro::note
