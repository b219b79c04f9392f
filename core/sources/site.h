#pragma once
// The site as the source modules read it: phase count, voltage, cos φ and the load to back up. One
// reading for the transfer switches (TSCascade) and the main board (TSSources), so both rate the same
// current.

#include "commun/json.h"

namespace tessaro::sources {

inline constexpr double RACINE3 = 1.7320508075688772;

struct Site {
  bool tri = false;    // three-phase supply
  double U = 230;      // the country's voltage: three-phase (line to line) or single-phase [V]
  double cosphi = 0.8; // power factor of the site's load [–]
  double kw = 3;       // load to back up [kW]
  double kva = 3.75;   // the same in apparent power [kVA]
  double I = 0;        // its current [A]
};

// Three-phase when the project's `materiel.phases` is 3 (the project default is 1), the inverter is
// three-phase or the AC cables are; cos φ from `msHyp.cosphi` (default 0.8); the load is the simultaneous
// power of the needs (`R.B`, else the project's own needs), else the installed power, else 3 kW, at
// least 1 kW.
Site lireSite(const Json& projet, const Json& R);

// Current of an apparent power on the site's supply [A]: S ÷ (√3 U) in three-phase, S ÷ U otherwise.
double courant(const Site& s, double kva);

// The utility's short name in the project's country (`pays.reseauNom`), "SNEL" by default.
std::string nomDuReseau(const Json& projet);

}  // namespace tessaro::sources
