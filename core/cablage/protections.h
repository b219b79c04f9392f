#pragma once
// The protection devices of the installation, in the order the documents list them: string side,
// battery side, AC side, storage cabinets, transfer switch. Each row is [designation, quantity,
// characteristic]; a row of quantity 0 states that the inverter already carries the device.

#include "cablage/materiel.h"
#include "commun/json.h"

namespace tessaro::cablage {

Json protections(const Json& projet, const Json& chaines, const Json& cables, const Materiel& m);

}  // namespace tessaro::cablage
