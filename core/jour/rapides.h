#pragma once
// Quick sizings of the systems without an inverter-battery proposal: solar pumping (hydraulic energy
// E = ρ g Q H, pump-set efficiency 42 %) and stand-alone street lights (12.8 V lithium battery, 80 %
// usable; panel from the worst month's sun hours with a 0.62 performance ratio).

#include "commun/json.h"
#include "dim/besoins.h"

namespace tessaro::jour {

struct Pompage {
  double q = 20, hmt = 40;      // daily volume [m³/day], total head [m]
  double eHyd = 0, eElec = 0;   // [kWh/day]
  double kwc = 0;               // array [kWp]
  double heures = 0;            // pumping hours per day [h]
  double debitH = 0;            // hourly flow needed [m³/h]
  Json pompe;                   // the pump record of the library
};
// From `pompage` {q, hmt} of the project and the sun hours H.
Pompage pompage(const Json& projet, const dim::HeuresSoleil& H);
Json versJson(const Pompage& p);

struct Lampadaire {
  double w = 40, h = 12, autonomie = 3, nb = 1;  // [W], [h/night], [nights], lamps
  double E = 0;       // energy per night [Wh]
  double batWh = 0;   // battery energy [Wh]
  double ah = 0;      // battery at 12.8 V, rounded up to 10 Ah [Ah]
  double wc = 0;      // panel, rounded up to 10 Wp [Wp]
};
Lampadaire lampadaire(const Json& projet, const dim::HeuresSoleil& H);
Json versJson(const Lampadaire& l);

}  // namespace tessaro::jour
