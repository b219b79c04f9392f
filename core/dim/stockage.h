#pragma once
// The single storage rule of the program: the energy the bank must deliver, the minimum nominal
// capacity C ≥ E / (DoD × η), and the balance of the installed bank. Depth of discharge is stored in %
// in the equipment records and the project; it is turned into a fraction here, once.

#include <string>

#include "commun/json.h"
#include "dim/besoins.h"

namespace tessaro::dim {

// The battery's usable depth of discharge as a fraction (its record gives %; 90 % when absent).
double dodBatterie(const Json& batterie);

// Usable depth of discharge and storage efficiency, as fractions.
struct DodEta {
  double dod = 0.9;       // [–]
  double eta = 0.93 * 0.95;  // [–]
  bool etaSaisi = false;  // the efficiency was entered in the project
};
// dod: `msHyp.dod`, else the tender `batDod` with active criteria, else the battery's `dod`, else 90 %;
// eta: `msHyp.rend` when entered, else 0.93 × the battery's `rend` (95 % without).
DodEta dodEta(const Json& projet, const Json& batterie);

// The energy the bank must deliver [Wh] and its basis.
struct Demande {
  bool parH = false;  // autonomy in hours
  double autonomie = 1;  // hours or days
  double kw = 0;      // load during the hours [kW]
  double Eref = 0;    // daily reference energy [Wh]
  double Edem = 0;    // energy to deliver [Wh]
  std::string srcE;   // text of the energy basis
};
Demande demande(const Json& projet, const Besoins& b);

// stockageBilan: the bank `batterie` × nbS × nbP against the demand.
Json stockageBilan(const Json& projet, const Besoins& b, const Json& batterie, int nbS, int nbP);

}  // namespace tessaro::dim
