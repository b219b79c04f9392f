#pragma once
// The instant test of switched-on appliances against the inverter: continuous load, start-up peak,
// battery current, share of the sun and transfer time on a grid failure.

#include "commun/json.h"

namespace tessaro::jour {

// Messages {niveau ("rouge", "orange", "vert", "info"), txt} for the loads switched on (records with
// w, qte, pic) at hour `heure` with `pv` W of PV power. The inverter and the bank come from `R`
// (`ond`, `bat`) or from the project's materiel.
Json essaiAppareils(const Json& projet, const Json& charges, int heure, double pv, const Json& R);

}  // namespace tessaro::jour
