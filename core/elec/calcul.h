#pragma once
// The whole electrical calculation of an installation (TSElec.calculer): the circuits the cabling
// drew (PV strings, battery link, storage cabinets, inverter outputs, main board) verified for
// current-carrying capacity and voltage drop, their protective conductors and fault currents with
// every source configuration, breaking capacities, magnetic tripping in battery backup, selectivity
// of the source feeders with the main breaker, surge protection, the earth electrode and the
// technical room.

#include <optional>
#include <string>
#include <vector>

#include "elec/defauts.h"
#include "elec/elec.h"
#include "elec/protections.h"

namespace tessaro::elec {

// What the calculation reads from the project and the sizing results, in plain numbers.
struct Installation {
  std::string systeme;
  double u1 = 230, u3 = 400;  // single- and three-phase voltages of the country, V

  // PV strings (no string circuit when nStr is 0)
  int nStr = 0, ns = 0;
  double iscModule = 0, vmpChaine = 0, vocModule = 0, gv = -0.27, tmin = 10;
  double lDc = 0, sDc = 4;

  // low- or high-voltage battery link (none when ibBat is 0)
  double ibBat = 0, inBat = 0, uBat = 48, lBat = 0, sBat = 0;
  int ncBat = 1;
  bool hv = false;

  // storage cabinets with PCS on the AC side (none when nEss is 0)
  int nEss = 0, ncEss = 1;
  double iEss = 0, calEss = 0, lEss = 0, sEss = 0;

  // inverter outputs (none when iAc is 0) and the main board (none when calT is 0)
  int nOnd = 1, ncAc = 1, ncT = 1;
  bool tri = false;
  double iAc = 0, calAc = 0, lAc = 0, sAc = 0;
  double calT = 0, lT = 0, sT = 0;

  // sources
  bool reseau = false;
  double geKva = 0;
  int geN = 1;
  std::string nomOnduleur;
  double pacOnduleur = 0;  // W per unit (pacMax when given)
  bool onduleurSecours = true;  // the inverters feed in backup: storage behind them, or an off-grid site
  double pcsIac = 0, pcsPac = 0;

  Batiment batiment;
  EntreeLocal local;
};

// The installation of a project and its sizing results (`R.chaines`, `R.cables`, the equipment of
// `materiel` found in the built-in libraries, the generator of `groupe` or `hybride`).
Installation lireInstallation(const Json& projet, const Json& resultats);

struct LigneCalculee {
  Circuit circuit;
  Ligne ligne;
  std::optional<Defaut> defaut;  // AC circuits
};

struct Calcul {
  std::vector<LigneCalculee> lignes;
  std::vector<Source> sources;
  std::vector<Selectivite> selectivites;
  std::optional<Parafoudres> parafoudres;
  Terre terre;
  Local local;
  std::vector<Alerte> alertes;
  bool bloquant = false;
};

// The circuits to verify, in their fixed order: dc, bat, ess, ac, tgbt.
std::vector<Circuit> circuits(const Installation& inst, const Reglages& r);
Calcul calculer(const Installation& inst, const Reglages& r);
Json ecrireCalcul(const Calcul& c, const Reglages& r);

// The engine's `elec` for a project and its results.
Json calculer(const Json& projet, const Json& resultats);

}  // namespace tessaro::elec
