#pragma once
// The storage and generator models of the dispatch: battery bank (capacity, converter power,
// efficiencies, state-of-charge limits, cycle life) and diesel generator (power, control thresholds,
// fuel curve).

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::hybride {

struct Batterie {
  double kwh = 0;              // usable capacity C [kWh]
  double pcs = 0;              // converter power [kW]; infinite when unlimited
  double crate = 0.5;
  double etaCh = 0.955, etaDis = 0.955, rendCycle = 0.913;
  double socMax = 1, socMinReseau = 0.3, socMinSecours = 0.1;
  double cycles = 6000, dodCycles = 0.9;
  double eol = 0.7;            // capacity left at end of life (fraction)
  double calendaire = 1.5;     // calendar ageing [%/year]
  std::string modele;
};

struct Groupe {
  double kw = 0;  // kVA × 0.8 × units
  double kva = 0;
  int n = 1;
  double chargeMin = 0.3, dureeMin = 1, socDemarrage = 0.3, socArret = 0.8;
  std::string strategie = "charge";  // or "suivi"
  std::vector<double> courbe;        // L/h at 25, 50, 75, 100 % load, or empty
  double prixL = 1.4, maintH = 0.5;
};

// The bank of the project and its sizing results.
Batterie batterie(const Json& projet, const Json& resultats);
// The generator of the project.
Groupe groupe(const Json& projet);
Json ecrireBatterie(const Batterie& b);
Json ecrireGroupe(const Groupe& g);
// Records as written above (overrides given to the simulation); missing fields keep `base`.
Batterie lireBatterie(const Json& j, Batterie base);
Groupe lireGroupe(const Json& j, Groupe base);

// Fuel [L/h] at output p [kW]: the 4-point curve (the 25 % value below 25 % load, linear between the
// points, proportional above full load), else Skarstein and Uhlen, F = 0.08415·Pr + 0.246·P.
double litres(const Groupe& g, double p);

}  // namespace tessaro::hybride
