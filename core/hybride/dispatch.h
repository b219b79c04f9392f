#pragma once
// The hourly dispatch of one year: PV first to the loads, the surplus to the battery, then to the grid
// or lost; deficits from the battery, the grid, the generator, then load shedding. And the battery's
// ageing by rainflow counting of its state of charge (ASTM E1049).

#include <cstdint>
#include <string>
#include <vector>

#include "commun/json.h"
#include "hybride/charge.h"
#include "hybride/equipements.h"

namespace tessaro::hybride {

// PV coupling: DC (through the inverter of efficiency kD and power limit) or AC (kD 1, no limit).
struct Couplage {
  bool dc = false;
  double etaInv = 1;
  double pac = 0;  // [kW], 0 = unlimited
};

struct OptionsAnnee {
  Parts parts;
  bool injection = false;
  bool delestageCoupure = true;
  Couplage couplage;
};

struct Totaux {
  double charge = 0, servie = 0, pv = 0, pvUtile = 0, achat = 0, vente = 0, ge = 0, litres = 0;
  int heuresGE = 0, demarrages = 0;
  double perdu = 0, ens = 0, delesteNP = 0, delesteP = 0;
  int hBat = 0, hEns = 0;
  double bCh = 0, bDis = 0;
  int hCoupure = 0, autonomieMax = 0;
  double fractionSolaire = 0, lolp = 0, co2 = 0;
};

// The year's hourly flows [kW] and state of charge; sized once, reused by every run.
struct Annee {
  std::vector<double> pvDirect, bCh, bDis, achat, vente, ge, perdu, ens, deleste, soc;
  Totaux t;
};

// One year: pv and load [kW] and grid flags over 8,760 local hours.
void annee(const double* pv, const double* charge, const std::uint8_t* reseau, const Batterie& b, const Groupe& g,
           const OptionsAnnee& o, Annee& a);
Json ecrireTotaux(const Totaux& t);
Json ecrireFlux(const Annee& a);

// Cycles of a state-of-charge series: depth and weight (1 full, 0.5 half); depths under 0.01 dropped.
struct Cycle {
  double profondeur = 0;
  double poids = 0;
};
// `pile` is working storage (reused between calls).
void rainflow(const double* soc, std::size_t n, std::vector<Cycle>& cycles, std::vector<double>& pile);

struct Vie {
  double cyclesEq = 0, dommage = 0, perteAn = 0;  // perteAn in %
  double soh[25] = {};
  int remplacement = 0;  // year, 0 for "> 25"
};
Vie vieillissement(const std::vector<Cycle>& cycles, const Batterie& b);
Json ecrireVie(const Vie& v);

}  // namespace tessaro::hybride
