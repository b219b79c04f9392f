/*
 * Sorts each load of the project's besoins list into one of three classes and sums, per class, its
 * number of lines and its power w × qte in kW. A load's class is its explicit classe field when
 * that field is one of the three names. Otherwise it comes from prio, and then from keywords
 * looked up in the lower-cased name.
 */
#include "verifs/charges.h"

#include <algorithm>
#include <string>

namespace tessaro::verifs {

namespace {

// Lower-cases the ASCII letters (the keywords are ASCII).
std::string minuscules(std::string_view s) {
  // std::tolower works byte by byte and changes only the ASCII letters here, so the UTF-8 bytes of
  // accented letters pass through unchanged.
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

bool critique(std::string_view nom) {
  // Accented and unaccented spellings are both listed because lower-casing leaves accented letters
  // as they are. A name matches when it contains any keyword anywhere in it.
  static constexpr std::string_view MOTS[] = {"dab", "atm", "serveur", "baie", "rack", "onduleur informatique",
                                              "ups", "vidéo", "video", "caméra", "camera", "alarme",
                                              "sécurité", "securite", "contrôle d'accès", "controle d'acces"};
  const std::string n = minuscules(nom);
  return std::any_of(std::begin(MOTS), std::end(MOTS), [&](std::string_view m) { return n.find(m) != std::string::npos; });
}

}  // namespace

Classe classeDe(const Json& charge) {
  const std::string_view classe = texte(champ(charge, "classe"));
  if (classe == "critique") return Classe::critique;
  if (classe == "prioritaire") return Classe::prioritaire;
  if (classe == "non") return Classe::non;
  // prio defaults to true, so a load without prio is classed by its name and is never shed.
  if (!booleen(champ(charge, "prio"), true)) return Classe::non;
  return critique(texte(champ(charge, "nom"))) ? Classe::critique : Classe::prioritaire;
}

Charges chargesDu(const Json& projet) {
  Charges c;
  const Json& besoins = champ(projet, "besoins");
  if (!besoins.is_array()) return c;
  for (const Json& b : besoins) {
    if (!b.is_object()) continue;
    const int i = static_cast<int>(classeDe(b));
    c.n[i] += 1;
    // A missing w counts as 0 and a missing qte as 1; for example w 500 with qte 3 adds 1.5 kW.
    // Non-object entries are skipped before this step and are counted in no class.
    c.kw[i] += nombre(champ(b, "w"), 0) * nombre(champ(b, "qte"), 1) / 1000;
  }
  return c;
}

}  // namespace tessaro::verifs
