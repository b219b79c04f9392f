#pragma once
// The equipment the cabling works with: one unit of each chosen record and the counts.
// The recalculation hands over `R.pan`, `R.ond`, `R.bat`, `R.reg` (an inverter group of several
// units carries its single unit in `unite`); a stand-alone call finds the records of `P.materiel` in
// the built-in libraries.

#include "commun/json.h"

namespace tessaro::cablage {

struct Materiel {
  Json pan, ond, bat, reg;  // one unit each; null when none is chosen
  int nOnd = 1;             // inverter units
  int nReg = 1;             // charge regulators
  int nbS = 1, nbP = 1;     // batteries in series; strings of batteries in parallel
};
Materiel lireMateriel(const Json& projet, const Json& R);

// Battery voltage of the inverter: its numeric `ubat`, else 0 (none, or "HV").
double ubatNumerique(const Json& onduleur);
bool estHauteTension(const Json& onduleur);
bool estOnduleurReseau(const Json& onduleur);
// Whether the battery is an outdoor cabinet with its own converter (`armoire` and `pcs`).
bool estArmoirePcs(const Json& batterie);

}  // namespace tessaro::cablage
