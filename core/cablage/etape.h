#pragma once
// The cabling stage of the recalculation: after the strings and the panel layout, it fills `R.cables`
// and `R.nomenclature` (bill of materials) from the project and `R.chaines`, `R.calepinage`, `R.pan`,
// `R.ond`, `R.bat`, `R.reg`. The counts (nOnd, nReg, nbS, nbP) are read from the project's `materiel`
// as the sizing settled it. A cable alert is also copied into `R.notes`.

#include "commun/json.h"

namespace tessaro::cablage {

void etapeCablage(const Json& projet, Json& R);

}  // namespace tessaro::cablage
