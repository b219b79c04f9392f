#pragma once
// Earthing and surge protection of an installation (TSTerre): soil resistivity, the target earth
// resistance, the electrode (rods, foundation loop or both), protective and bonding conductors, the
// critical DC cable length and the need for DC and AC surge protectors, and, with a lightning rod, the
// separation distance and the direct-strike frequency. Every step is traced for the calculation notes
// (data with their origin, formula, numerical application, result, check, standard).
// Standards: IEC 60364-7-712, UTE C 15-712-1, IEC 62548, IEC 60364-5-54, IEC 61643-11/-31/-32,
// IEC 62305-2/-3.

#include "commun/json.h"

namespace tessaro::terre {

// The project's `terre` record with its defaults laid under: regime "TT", sol "argile", rho "" (not
// measured), solution "auto", Lpiquet 2 m, paratonnerre false, Ng "" (the country's), fondFouille
// false, idn 300 mA, dMET 5 m, classeLPS "III", nPiquets "" (two rods for the solution "piquets").
Json defauts(const Json& projet);

// The soils of the resistivity hypothesis, as [code, label, ρ Ω·m] rows.
Json sols();

// Standard AC surge-protector continuous voltage Uc ≥ 1.1 × Uo [V]: the first of 150, 275, 320, 385,
// 440, 600 V that is not below it (the next hundred above 600 V).
double ucNormalise(double uo);

// The design for project P (the view the recalculation's later stages read) and the results so far
// (`chaines`, `cables`, `calepinage`, `ond`): the record stored as `R.terre`, or {"erreur": text} when the
// data cannot give one (no project, a rod length or building size that is not positive).
Json calcul(const Json& projet, const Json& R);

// Computes and stores `R.terre`, and replaces the "Terre" lines of `R.nomenclature` with the design's
// own (the DC surge protector it lists replaces the generic one of the protections). A bill of
// materials still empty (nothing sized) stays empty. On failure `R.terre` is null and the bill of
// materials is left as it is (its AC surge protector line stays, marked "à vérifier"); a note says so.
void appliquer(const Json& projet, Json& R);

}  // namespace tessaro::terre
