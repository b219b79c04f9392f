#pragma once
// The distribution boards of an installation (TSU12.coffret): the DC box on the panels' side and the
// AC box of the distribution, or, on sites whose cabling calls for a main low-voltage switchboard
// (TGBT), the switchboard itself. Each board lists its devices as [name, quantity, DIN modules per unit,
// characteristics] and is sized in 18 mm modules with 20 % of reserve for extensions.

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::verifs {

// One device of a board.
struct LigneCoffret {
  std::string nom;
  int q = 1;        // quantity
  int modules = 0;  // DIN modules of one unit (18 mm)
  std::string carac;
};

// The size of a board: modules used, reserve modules and the enclosure ("<n>" modules or "TGBT").
struct Taille {
  int modules = 0;
  int reserve = 0;
  Json coffret;  // enclosure size in modules, or the text "TGBT"
};

// Modules used with 20 % of reserve, rounded up: ceil(1.2 n).
int avecReserve(int modules);
// Enclosure of a modular box: the first of 8, 12, 13, 18, 24, 36, 48, 72 modules reaching ceil(1.2 n),
// else ceil(1.2 n) rounded up to a whole number of 18-module rows.
int tailleCoffret(int modules);
// Breakers of the priority departures: half the priority loads rounded up, between 2 and 12.
int departsPrioritaires(int chargesPrioritaires);

// Current of a departure of power kW at cos φ 0.8 [A]: P ÷ 0.8 ÷ U single-phase, P ÷ 0.8 ÷ (√3 U)
// three-phase, U being the country's phase-to-neutral (single-phase) or phase-to-phase voltage [V].
double courantDepart(double kW, double u, bool triphase);
// Rating of that departure: the first of 16 … 630 A reaching max(16 A, its current), never above Q0
// (q0 ≤ 0: no ceiling).
int calibreDepart(double courant, double q0);

// Thresholds of the voltage controller: ±15 % of the country's phase-to-neutral voltage [V].
struct Seuils {
  double bas = 0, haut = 0;
};
Seuils seuilsTension(double uMono);

// What the DC box of one installation is sized from.
struct ChampDC {
  double vocFroid = 0;   // open-circuit voltage of a string at the site's minimum temperature [V]; 0 unknown
  double iscChaine = 0;  // short-circuit current of one string [A]
  int parMppt = 1;       // strings per MPPT input
  int nMppt = 0;         // MPPT inputs in use
  int nStr = 0;          // strings
};
// The DC box of the residential board: per MPPT a DC switch, a PV surge protector and a DC breaker
// towards the inverter, and gPV fuse holders when 3 strings or more share an MPPT.
std::vector<LigneCoffret> coffretDC(const ChampDC& c);

// The board of project P (the recalculation's view) with results R: {dc, ac, tdc, tac, tgbt}.
// With no string, no DC box (`dc` empty, `tdc` null); with no inverter, no AC box.
Json coffret(const Json& projet, const Json& R);

// The lines of a board as JSON rows [name, quantity, modules, characteristics].
Json versJson(const std::vector<LigneCoffret>& lignes);
Json versJson(const Taille& t);

}  // namespace tessaro::verifs
