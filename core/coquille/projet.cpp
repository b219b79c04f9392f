/*
 * Builds project documents from the embedded defaults, parsed once, and lays a file's top-level
 * members over a new document of the file's system.
 */
#include "coquille/projet.h"

#include <string>

#include "data/donnees.h"

namespace tessaro::coquille {

namespace {

constexpr std::string_view SYSTEMES[] = {"reseau",    "hybride", "autonome",   "secours",
                                         "telecom",   "pompage", "lampadaire", "centrale"};

bool systemeConnu(std::string_view s) {
  for (std::string_view x : SYSTEMES)
    if (x == s) return true;
  return false;
}

// The embedded defaults, parsed once.
const Json& defauts() {
  static const Json doc = analyserJson(donnees::embarque::projet());
  return doc;
}

}  // namespace

Json nouveauProjet(std::string_view systeme, std::string_view date) {
  Json p = defauts();
  p["date"] = std::string(date);
  // A system outside SYSTEMES, such as "inconnu", falls back to "hybride".
  p["systeme"] = std::string(systemeConnu(systeme) ? systeme : "hybride");
  return p;
}

Json recouvrir(const Json& fichier, std::string_view date) {
  if (!fichier.is_object()) return fichier;
  Json p = nouveauProjet(texte(champ(fichier, "systeme"), "hybride"), date);
  // Each member replaces its default whole, so the file's own date, and even an unknown system
  // value, win over the new document's.
  for (auto it = fichier.begin(); it != fichier.end(); ++it) p[it.key()] = it.value();
  return p;
}

}  // namespace tessaro::coquille
