#pragma once
// Solar pumping over one year, hour by hour in local time (TSPompage.simuler): the array's DC power
// goes through the pump drive (MPPT) to a motor pump whose efficiency falls off below its rated power,
// fills a reservoir, and the reservoir serves the daily need.
//
// Pump-set efficiency above the start threshold x0 = 0.12 of the rated power:
//   η(x) = ηmax × (1 − exp(−(x − x0) / 0.15)),  x = P / Prated;
// flow Q = P_hyd / (ρ g H) with ρ = 1000 kg/m³, g = 9.81 m/s².

#include <array>
#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::pompage {

struct Pompe {
  std::string nom;
  double kw = 2.2;   // rated power, kW
  double q = 5;      // rated flow, m³/h
  double hmt = 60;   // rated head, m
};

struct Entree {
  double besoin = 20;     // daily need, m³
  double hmt = 40;        // total head of the site, m
  double rendement = 48;  // maximum pump-set efficiency, %
  double reservoir = 20;  // m³
  bool jour24 = false;    // draw over 24 h instead of 6:00–18:00
  Pompe pompe;
};

// The project's `pompage` record and the sizing's pump `R.pompe` (defaults where missing).
Entree lireEntree(const Json& projet, const Json& resultats);

struct Cumuls {
  double pompe = 0, besoin = 0, fourni = 0, deficit = 0, tropPlein = 0;  // m³
};

struct Resultat {
  Cumuls t;
  double heures = 0;       // hours with flow
  double eDC = 0;          // kWh of array DC power
  double eHydro = 0;       // kWh of hydraulic energy
  int joursDeficit = 0;    // days whose shortfall exceeds 1 % of the daily need
  std::array<Cumuls, 12> mois{};
  double couverture = 0;   // delivered / needed
  double litresEvites = 0, co2Evite = 0;  // L, kg
  std::string hyp;
};

// Pump-set efficiency (fraction) at load ratio x.
double rendementGroupe(double etaMax, double x);
// Flow (m³/h) of a hydraulic power (kW) lifted over a head (m).
double debit(double kwHydraulique, double hmt);

// pdcLocal: 8,760 array DC powers in local time, kW (fewer values count as zero power).
Resultat simuler(const Entree& e, const double* pdcLocal, std::size_t n);
Json ecrireResultat(const Resultat& r, const Entree& e);

// The whole entry: project, results, hourly DC powers → the engine's `pomp`.
Json simuler(const Json& projet, const Json& resultats, const std::vector<double>& pdcLocal);

}  // namespace tessaro::pompage
