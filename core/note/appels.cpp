// Entries of the traced calculation note (TSNote).

#include "appel/modules.h"
#include "data/donnees.h"
#include "note/note.h"

namespace tessaro {

namespace {

// The argument at `i` replaces the built-in libraries only when it is a non-empty array. It is
// then merged through `avecPerso`. Any other value, including the default empty array, gives the
// built-ins.
const Json& bibliotheques(const Arguments& a, std::size_t i) {
  const Json& perso = a.valeur(i);
  return perso.is_array() && !perso.empty() ? donnees::avecPerso(perso) : donnees::integrees();
}

// Both entries read project, results and libraries at positions 0, 1 and 2, the order of their
// argument lists in `enregistrerNote`.
Json chapitresEntree(const Arguments& a) { return note::chapitres(a.valeur(0), a.valeur(1), bibliotheques(a, 2)); }
Json classeurEntree(const Arguments& a) { return note::classeur(a.valeur(0), a.valeur(1), bibliotheques(a, 2)); }

Argument P() { return arg::objet("P"); }
// The results and the custom library are optional, defaulting to an empty object and an empty
// array.
Argument R() { return arg::objet("R").parDefaut(Json::object()); }
Argument perso() { return arg::tableau("perso").parDefaut(Json::array()); }

}  // namespace

// Registers each entry with its name, description, arguments, result shape and handler.
void enregistrerNote(Table& t) {
  t.ajouter({"TSNote.chapitres",
             "note de calcul tracée : chapitres d'étapes (données et origine, formule, application numérique, résultat, "
             "vérification, référence)",
             {P(), R(), perso()}, "[{id, titre, etapes [{titre, donnees [[libellé, valeur, origine]], formule, an, res, verif?, ref}]}]",
             chapitresEntree});
  t.ajouter({"TSNote.classeur", "classeur de la note de calcul : feuilles de cellules aux formules actives",
             {P(), R(), perso()}, "{titre, feuilles [{nom, larg, lignes [[texte | nombre | null | {f, v}]]}]}",
             classeurEntree});
}

}  // namespace tessaro
