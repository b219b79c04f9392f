#pragma once
// Cable lengths estimated from the panel layout: each string runs from its panels along the rows
// (Manhattan path from the corner nearest the technical room) and then to the room; battery and AC
// links follow the equipment placed side by side in the room.

#include <vector>

#include "commun/json.h"

namespace tessaro::cablage {

struct Longueurs {
  double distPV = 0;     // array to technical room [m]
  double distTGBT = 0;   // technical room to main board [m]
  bool sol = false;      // ground-mounted array
  std::vector<double> chaines;  // one-way length of each string [m]
  double dc = 0;         // longest string [m]
  double dcTot = 0;      // sum of the strings [m]
  double dcMoy = 0;      // mean string [m]
  double bat = 0;        // battery link [m]
  double ac = 0;         // inverter to board [m]
};

// Ground-mounted: roof "sol", or mounting "sol", "carport", "poteau", "suiveur".
bool estAuSol(const Json& projet);

// `chaines` is the strings result (ns, nStr), `calepinage` the layout (panneaux with centre); either
// may be null. nOnd and nbP count the inverter units and the battery strings.
Longueurs longueurs(const Json& projet, const Json& chaines, const Json& calepinage, int nOnd, int nbP);
Json versJson(const Longueurs& l);

}  // namespace tessaro::cablage
