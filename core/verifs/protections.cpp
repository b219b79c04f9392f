/*
 * Decides which mandatory protections a project owes and whether each one is provided. The table
 * fixes both the set of protections and their order in the result. protections walks the table. It
 * drops the DC surge protector when there are no strings, and the voltage controller for an
 * off-grid system without a generator. It then resolves each key from the user's `protect` map.
 * When the user has declared nothing, it falls back on prevueParLeDimensionnement, which searches
 * the bill of materials and the board's device lists for a matching name prefix.
 */
#include "verifs/protections.h"

#include <algorithm>
#include <iterator>

namespace tessaro::verifs {

namespace {

struct Ligne {
  std::string_view cle, texte;
};
// Each key is used both in the project's `protect` map and in "protect:<key>" correction codes.
// The text is what the check shows.
constexpr Ligne TABLE[] = {
    {"spdDC", "Parafoudre DC sur chaque entrée PV"},
    {"spdAC", "Parafoudre AC en sortie"},
    {"terre", "Mise à la terre de toutes les masses (cadres, rails, coffrets, rack) et piquet de terre"},
    {"urgence", "Coupure d'urgence DC accessible (pompiers) et étiquetée"},
    {"fumee", "Détecteur de fumée dans le local technique"},
    {"extincteur", "Extincteur CO2 ou poudre (2 kg au moins) près du local"},
    {"etiq", "Étiquettes de sécurité (DC sous tension même coupé, double alimentation)"},
    {"mc4", "Connecteurs MC4 de même marque et même modèle des deux côtés"},
    {"ctrlTension", "Contrôleur de tension sur la SNEL / le groupe"},
};

bool commencePar(std::string_view s, std::string_view debut) { return s.substr(0, debut.size()) == debut; }

// A line of the bill of materials (category, start of the name) with a quantity.
bool dansLaNomenclature(const Json& R, std::string_view cat, std::string_view debut) {
  const Json& n = champ(R, "nomenclature");
  if (!n.is_array()) return false;
  return std::any_of(n.begin(), n.end(), [&](const Json& l) {
    // An empty category matches any row. A row with zero or no quantity does not count.
    return (cat.empty() || texte(champ(l, "cat")) == cat) && commencePar(texte(champ(l, "nom")), debut) &&
           nombre(champ(l, "q"), 0) > 0;
  });
}

// A device of the board (either box) whose name starts so.
bool dansLeCoffret(const Json& R, std::string_view debut) {
  const Json& c = champ(R, "coffret");
  // Searches the DC box, then the AC box. A missing box is skipped.
  for (std::string_view boite : {"dc", "ac"}) {
    const Json& lignes = champ(c, boite);
    if (!lignes.is_array()) continue;
    for (const Json& l : lignes)
      if (commencePar(texte(element(l, 0)), debut)) return true;
  }
  return false;
}

// Whether the sizing itself provides the protection.
bool prevueParLeDimensionnement(std::string_view cle, const Json& R) {
  // For the DC surge protector, an inverter with `spdDC` true is enough, whatever the bill holds.
  if (cle == "spdDC")
    return champ(champ(R, "ond"), "spdDC") == Json(true) || dansLaNomenclature(R, "", "Parafoudre DC") ||
           dansLeCoffret(R, "Parafoudre DC");
  if (cle == "spdAC") return dansLaNomenclature(R, "", "Parafoudre AC") || dansLeCoffret(R, "Parafoudre AC");
  if (cle == "terre") return dansLaNomenclature(R, "Terre", "Piquet") || dansLaNomenclature(R, "Terre", "Boucle");
  if (cle == "ctrlTension") return dansLeCoffret(R, "Contrôleur / protecteur de tension");
  // urgence, fumee, extincteur, etiq and mc4 count as provided only when the user ticks them.
  return false;
}

}  // namespace

bool horsReseauSansSource(const Json& projet) {
  const std::string_view systeme = texte(champ(projet, "systeme"));
  // A generator counts only with a positive `kva`.
  const bool groupe = nombre(champ(champ(projet, "groupe"), "kva"), 0) > 0;
  return (systeme == "autonome" || systeme == "pompage" || systeme == "lampadaire") && !groupe;
}

bool estProtection(std::string_view cle) {
  return std::any_of(std::begin(TABLE), std::end(TABLE), [&](const Ligne& l) { return l.cle == cle; });
}

std::vector<Protection> protections(const Json& projet, const Json& R) {
  const Json& protect = champ(projet, "protect");
  const bool chaines = nombre(champ(champ(R, "chaines"), "nStr"), 0) > 0;
  const bool sansSource = horsReseauSansSource(projet);
  std::vector<Protection> r;
  for (const Ligne& l : TABLE) {
    if (l.cle == "spdDC" && !chaines) continue;
    if (l.cle == "ctrlTension" && sansSource) continue;
    const Json& v = champ(protect, l.cle);
    // An explicit false wins even when the sizing provides the protection. A missing value or any
    // value other than true or false lets the sizing decide.
    const bool fournie = v == Json(true) || (v != Json(false) && prevueParLeDimensionnement(l.cle, R));
    r.push_back({l.cle, l.texte, fournie});
  }
  return r;
}

}  // namespace tessaro::verifs
