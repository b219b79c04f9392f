#pragma once
// The results contract: the shape of the results object `R` that the screens, the dossier and the
// diagrams read, written once in schema-R.json beside the recalculation.
//
// Schema language (a JSON tree mirroring `R`):
//   - a string is a leaf: its first word is the type ("nombre", "texte", "booleen", "objet",
//     "tableau" or "tout"), the rest says the unit and the meaning (free text);
//   - an object lists members; a member whose name ends with "?" may be absent or null, the others
//     must be present and not null; the member "*" describes every member of a map with free keys;
//     names starting with "_" are comments;
//   - an array of one element describes every element of an array;
//   - a leaf "@nom" stands for the schema `types.nom` of the document (equipment records).
// The document holds {"types": {...}, "R": schema of the results}.
// An object schema lists every member of the value: a member it does not list is a departure (so a new
// member of `R` enters the contract before a reader can use it). Below a leaf "objet", "tableau" or
// "tout" nothing is checked.

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::coquille {

// The departures of the results `valeur` from the contract `document`, one text per fault
// ("R.chaines.ns : nombre attendu, texte trouvé"); empty when the results keep the contract.
std::vector<std::string> ecartsAuContrat(const Json& document, const Json& valeur);

// Appends the path of every optional member of the contract that `valeur` fills (not absent, not null),
// as "R.moteur.hyb" (members of a type as "@onduleur.ubat"); the contract test proves with it that each
// optional member is produced somewhere.
void membresRemplis(const Json& document, const Json& valeur, std::vector<std::string>& remplis);

// The path of every optional member of the contract ("R.moteur.hyb", arrays as "R.nomenclature[]"),
// except the members of types and those of unknown shape ("tout").
std::vector<std::string> membresOptionnels(const Json& document);

}  // namespace tessaro::coquille
