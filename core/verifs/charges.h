#pragma once
// The project's loads by class, as the boards and the checks count them: critical (cash machines,
// servers and racks, IT UPS, video, alarm, security, access control), priority, and non-priority
// (shed) loads. A load's class is its `classe`, else "non" when `prio` is false, else "critique" when
// its name names a critical use, else "prioritaire".

#include <array>

#include "commun/json.h"

namespace tessaro::verifs {

enum class Classe { critique, prioritaire, non };

Classe classeDe(const Json& charge);

struct Charges {
  std::array<int, 3> n{};       // load lines per class
  std::array<double, 3> kw{};   // Σ w × qte per class [kW]
  int nombre(Classe c) const { return n[static_cast<int>(c)]; }
  double kW(Classe c) const { return kw[static_cast<int>(c)]; }
};
Charges chargesDu(const Json& projet);

}  // namespace tessaro::verifs
