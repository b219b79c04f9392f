#pragma once
// An inverter's AC output against the low-voltage grid of the project's country: its voltage range
// `uac` [min, max] (by default 380–415 V three-phase, 220–240 V single-phase) must hold the grid voltage
// of its phase count within −10 % / +10 %, and its frequencies `fac` (by default 50 and 60 Hz) must list
// the grid's.

#include <string>
#include <vector>

#include "commun/json.h"
#include "reglages/pays.h"

namespace tessaro::verifs {

// The incompatibility messages of an inverter record on a grid (none when it suits the grid).
std::vector<std::string> incompatibilitesReseau(const Json& onduleur, const reglages::ReseauBT& reseau);

}  // namespace tessaro::verifs
