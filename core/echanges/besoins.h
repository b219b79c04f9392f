#pragma once
// Appliance lists brought in from outside: any spreadsheet's rows (a header row found among the first
// 15, its columns recognised by their titles), and the receptors of a project of the sibling
// electrical design program (".telec" files).
//
// An appliance (need) is {nom, w [W], qte, h [h/day], nuit [0–1 share of the hours at night],
// pic [starting-current factor]}.

#include "commun/json.h"

namespace tessaro::echanges {

// {besoins: [...]} or {erreur: "Colonnes introuvables : …"}.
Json besoinsDepuisLignes(const Json& lignes);

// A number as people type it in a sheet: a number, or a text with spaces (also non-breaking) between
// thousands and a decimal comma; NaN when it is not a number.
double nombreSaisi(const Json& cellule);

// {nom, client, adresse, besoins} of a ".telec" project (parsed JSON): the project record's fields, the
// name falling back on the file's own `nom`, then "Projet Tessaro 3D Elec".
Json depuisTelec(const Json& projet);

}  // namespace tessaro::echanges
