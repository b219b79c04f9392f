#pragma once
// TSDim.proposer: the equipment proposal from the needs — array power, panel model and count, battery
// voltage, inverter model and count (single, in parallel, high voltage, or AC coupling with storage
// cabinets), charge regulators, battery bank — with the notes that explain each decision, then the
// correction loop that checks the strings and adjusts the proposal until every panel can be wired.

#include <string>
#include <vector>

#include "commun/json.h"
#include "dim/besoins.h"

namespace tessaro::dim {

struct Proposition {
  double kwc = 0;  // [kWp]
  const Json* panneau = nullptr;
  int nPan = 0;
  Json ubat = 48;  // 12, 24, 48, "HV" or "AC"
  double kTemp = 1, tLocal = 30;
  const Json* onduleur = nullptr;  // one unit
  int nOnd = 0;
  Json choixB;     // B7 result of the grid inverter choice
  bool dcacBas = false;
  Json choixOnd;   // inverter choice report
  bool panChange = false, hv = false;
  const Json* regulateur = nullptr;
  int nReg = 0;
  const Json* batterie = nullptr;
  int nbS = 0, nbP = 0;
  double Ebat = 0;  // [Wh]
  std::string couplage;
  bool couplageAuto = false;
  std::vector<std::string> notes;
  int tours = 0;  // rounds of the correction loop
};

// The libraries and the project the proposal is made for.
struct Demandes {
  const Json& projet;
  const Json& materiel;  // the project's equipment section, as settled so far
  const Json& tsdata;
  Besoins B;
  HeuresSoleil H;
};
Demandes demandesDu(const Json& projet, const Json& tsdata);

// Target peak power [kWp] before panel rounding.
double kwcCible(const Json& systeme, const Json& projet, const Besoins& b, const HeuresSoleil& h);
// Battery voltage from the inverter power [W]: 12 up to 1200 W, 24 up to 3000 W, 48 above.
int tensionBatterie(double pac);

Proposition proposer(const Demandes& d);
Json versJson(const Proposition& p);

}  // namespace tessaro::dim
