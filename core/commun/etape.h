#pragma once
// One traced step of a calculation note: the data with their origin, the formula, the numerical
// application with the project's values, the result, its check against a limit and the standard applied.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "commun/json.h"

namespace tessaro {

struct Etape {
  Etape(std::string i, std::string t) : id(std::move(i)), titre(std::move(t)) {}
  std::string id, titre;
  std::vector<std::array<std::string, 3>> donnees;  // label, value, origin
  std::string formule, an, res, ref;
  bool verifiee = false;
  std::string verif;
  bool ok = true;

  void donnee(std::string libelle, std::string valeur, std::string origine) {
    donnees.push_back({std::move(libelle), std::move(valeur), std::move(origine)});
  }
  void verifier(std::string texte, bool conforme) {
    verifiee = true;
    verif = std::move(texte);
    ok = conforme;
  }
};

// {id, titre, donnees [[label, value, origin]], formule, an, res, verif {txt, ok} or null, ref}; the id is
// left out when empty.
Json versJson(Etape&& e);

}  // namespace tessaro
