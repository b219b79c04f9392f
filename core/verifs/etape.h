#pragma once
// The recalculation's stages of the boards and the checks:
//  - after the bill of materials and the earthing, `R.coffret` and the lines that follow from it and from
//    the protections the user marked provided ("Protections et sécurité", the board's control and
//    departure devices, its enclosures);
//  - once every result is known, `R.verifs`, the checks of the project.

#include "commun/json.h"

namespace tessaro::verifs {

void etapeCoffret(const Json& projet, Json& R);
void etapeVerifs(const Json& projet, Json& R);

}  // namespace tessaro::verifs
