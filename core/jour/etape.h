#pragma once
// The typical-day and economy stages of the recalculation.
//   etapeJourType: `R.simMois` (the chosen month, else the month of lowest GHI; July without weather),
//   `R.sim` (3 days), `R.simPluie` (5 rainy days), `R.prodAC` (the study's total × the inverter
//   efficiency, 95 % without inverter; left alone without a study).
//   etapeEconomie: `R.eco` from `R.prodAC` and `R.nomenclature`.
// The pumping and street-light sizings (`R.pomp`, `R.lamp`) are jour::pompage and jour::lampadaire,
// called by the sizing stage.

#include "commun/json.h"

namespace tessaro::jour {

// The month of lowest GHI in the project's weather (0 = January), 6 without weather.
int moisLePlusSombre(const Json& projet);

void etapeJourType(const Json& projet, Json& R, int moisChoisi = -1);
void etapeEconomie(const Json& projet, Json& R);

}  // namespace tessaro::jour
