#pragma once
// The mandatory protections of an installation (project map `protect`, key → provided). A protection
// counts as provided when the user ticked it (true), or, for the surge protectors, the earthing and the
// voltage controller, when the sizing put it in the bill of materials or the board and the user did
// not declare it absent (false). The DC surge protector is owed only with strings; the voltage
// controller not by an off-grid system with no second source.

#include <string_view>
#include <vector>

#include "commun/json.h"

namespace tessaro::verifs {

struct Protection {
  std::string_view cle;
  std::string_view texte;
  bool fournie = false;
};

// The protections owed by project P with results R (`nomenclature`, `chaines`, `coffret`, and the inverter
// `ond` whose DC surge protectors may be built in), in the
// order of the table, each with whether it is provided.
std::vector<Protection> protections(const Json& projet, const Json& R);

// An off-grid system (stand-alone, pumping, street light) with no generator: no grid voltage to watch.
bool horsReseauSansSource(const Json& projet);

// Whether the key is one of the table's.
bool estProtection(std::string_view cle);

}  // namespace tessaro::verifs
