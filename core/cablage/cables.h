#pragma once
// The links of the installation and their protections: strings to the DC box, battery bank to the
// inverters (low voltage through a DC busbar, or high-voltage cabinets), storage cabinets with their
// own converter to the main board, inverters to the board and the board to the distribution.
// The result (`R.cables`) holds the rows shown in the documents and the figures of each link.

#include "cablage/materiel.h"
#include "commun/json.h"

namespace tessaro::cablage {

// Lengths used by the links: the estimated ones, or the typed ones when `cablage.longueurAuto` is false.
struct LongueursLiens {
  double dc = 20, bat = 2, ac = 10, tgbt = 15;  // [m]
};

// R.cables for the project, its strings result and layout (either may be null), and its equipment.
// Problems (a string run that no section keeps within the drop limit) go to `alertes`.
Json cables(const Json& projet, const Json& chaines, const Json& calepinage, const Materiel& m);

// Raises the inverter → board link to a breaker of `calibre` [A] when it is above the one the link was
// sized for: the section is chosen again for that rating (so the breaker still protects its cable) and the
// link's row of `lignes` rewritten. Nothing changes for a rating at or below the link's own.
void releverCalibreOnduleur(Json& cables, const Json& projet, double calibre);

// Grid voltages of the project's country, single-phase and three-phase [V] (the grid of the country
// code or record of the project, 230 and 400 V without one).
struct Reseau {
  double mono = 230, tri = 400;
};
Reseau reseau(const Json& projet);

}  // namespace tessaro::cablage
