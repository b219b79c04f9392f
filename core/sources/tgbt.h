#pragma once
// Sources and main low-voltage board (TSSources.calcul): the source lines with their ratings, the
// transfer switch and its models, the transfer logic, the board's content, its enclosure (a library
// range or a generic estimate), mass and heat losses, the energy each source supplies on the typical
// day and the generator's fuel. Stored as `R.sources` by the recalculation.

#include "commun/json.h"

namespace tessaro::sources {

// Libraries (indicative, to be confirmed on the makers' datasheets).
Json bibliothequeATS();     // [{fab, gamme, min, max, remarque}] [A]
Json bibliothequeARM();     // [{fab, gamme, imax, tailles [{h, l, p, kg}] mm/kg, ip}]
Json bibliothequeGE();      // [{fab, modeles [[modèle, kVA secours]]}]

// The record for project P and the results so far (`R.B`, `R.ond`, `R.cables` with its cascade,
// `R.sim` of the typical days).
Json calcul(const Json& projet, const Json& R);

// Fuel per kWh of a generator of `kva` [L/kWh]: 0.25 + 0.1 × 20 ÷ (kVA + 20), 0.3 without rating.
double consommationSpecifique(double kva);

}  // namespace tessaro::sources
