/*
 * Classifies a site's electrical architecture and its loads from project and result JSON.
 * typeArchi picks one of the six codes in NOMS from the battery, inverter and regulator fields of
 * R and from the project's system name. nomArchi, arrivee and delestageParQui turn that code into
 * texts. classe sorts each load line under the project's besoins field into one of the three
 * classes, and charges, delestables and aDelester all rely on it, so a change there moves every
 * total and list together.
 */
#include "sources/archi.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "cablage/materiel.h"

namespace tessaro::sources {

namespace {

struct Nom {
  const char* code;
  const char* texte;
};
constexpr std::array<Nom, 6> NOMS = {{
    {"ess_ac", "onduleurs réseau et armoires de stockage avec PCS (couplage AC)"},
    {"reseau", "onduleurs réseau sans stockage"},
    {"hybride_bt", "onduleur hybride et batteries basse tension"},
    {"hybride_ht", "onduleur hybride et batteries haute tension"},
    {"autonome", "système autonome (sans réseau public)"},
    {"busdc", "onduleur-chargeur et régulateurs MPPT (bus DC)"},
}};

struct Classe {
  const char* code;
  const char* nom;
  const char* exemples;
};
constexpr std::array<Classe, 3> CLASSES = {{
    {"critique", "Charges critiques",
     "DAB/ATM, serveurs, baies informatiques, sécurité (vidéosurveillance, alarme, contrôle d'accès), éclairage de "
     "sécurité"},
    {"prioritaire", "Charges prioritaires",
     "éclairage, prises de bureau, postes de travail, climatisation de la salle serveur"},
    {"non", "Charges non prioritaires (délestables)",
     "selon le choix du maître d'ouvrage (ex. climatisation de confort, cuisine, prises de service)"},
}};

// Words of a critical load, matched in the lower-cased name (ASCII letters only are lowered, enough
// for these words).
constexpr std::array<const char*, 12> CRITIQUES = {"dab", "atm", "serveur", "baie", "onduleur informatique",
                                                   "ups", "vidéo", "video", "caméra", "camera", "alarme",
                                                   "sécurité"};

// The cast to unsigned char keeps bytes above 127, such as those of accented letters, from
// reaching std::tolower as negative values.
std::string minuscules(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

// Matching is by substring anywhere in the name. The access-control phrases and "rack" are tested
// before the word list: "Caméra parking" lowers to "caméra parking" and matches "caméra".
bool estCritique(std::string_view nom) {
  const std::string n = minuscules(nom);
  if (n.find("contrôle d'accès") != std::string::npos || n.find("controle d'acces") != std::string::npos) return true;
  if (n.find("rack") != std::string::npos) return true;
  return std::any_of(CRITIQUES.begin(), CRITIQUES.end(),
                     [&](const char* mot) { return n.find(mot) != std::string::npos; });
}

const Json& lignes(const Json& projet) { return champ(projet, "besoins"); }

// 1 is passed as the default, and the quantity multiplies the line's power in charges.
double quantite(const Json& l) { return nombre(champ(l, "qte"), 1); }

}  // namespace

Json nomsArchi() {
  Json r = Json::array();
  for (const Nom& n : NOMS) r.push_back(Json::array({n.code, n.texte}));
  return r;
}

Json classesCharges() {
  Json r = Json::object();
  for (const Classe& c : CLASSES) r[c.code] = {{"nom", c.nom}, {"exemples", c.exemples}};
  return r;
}

// Only these four system names count as off-grid; any other name, including an empty one, counts
// as having the grid.
bool avecReseau(std::string_view systeme) {
  return systeme != "autonome" && systeme != "telecom" && systeme != "lampadaire" && systeme != "pompage";
}

// The tests run in order and the first match wins: a PCS battery cabinet; then a grid inverter
// (ess_ac with a battery object, else reseau); then a charger or a reg object; then an off-grid
// system; last, the inverter's voltage. The inverter is read from ond.unite when that is an
// object.
std::string typeArchi(const Json& projet, const Json& R) {
  const Json& bat = champ(R, "bat");
  const Json& ond = champ(R, "ond");
  const Json& unite = champ(ond, "unite").is_object() ? champ(ond, "unite") : ond;
  if (cablage::estArmoirePcs(bat)) return "ess_ac";
  if (cablage::estOnduleurReseau(unite)) return bat.is_object() ? "ess_ac" : "reseau";
  if (texte(champ(unite, "kind")) == "chargeur" || champ(R, "reg").is_object()) return "busdc";
  if (!avecReseau(texte(champ(projet, "systeme")))) return "autonome";
  return cablage::estHauteTension(unite) ? "hybride_ht" : "hybride_bt";
}

std::string nomArchi(const Json& projet, const Json& R) {
  const std::string t = typeArchi(projet, R);
  for (const Nom& n : NOMS)
    if (t == n.code) return n.texte;
  return {};
}

std::string classe(const Json& charge) {
  const std::string_view c = texte(champ(charge, "classe"));
  // An explicit class wins. Otherwise a prio set to false makes the load shed-able, with prio
  // defaulting to true, and the name then decides between critique and prioritaire.
  if (c == "critique" || c == "prioritaire" || c == "non") return std::string(c);
  if (!booleen(champ(charge, "prio"), true)) return "non";
  return estCritique(texte(champ(charge, "nom"))) ? "critique" : "prioritaire";
}

Json charges(const Json& projet) {
  Json r = Json::object();
  // All three classes start at zero, so the result has the same keys even when there are no lines.
  for (const Classe& c : CLASSES) r[c.code] = {{"nom", c.nom}, {"kw", 0.0}, {"kwh", 0.0}, {"n", 0}};
  const Json& ls = lignes(projet);
  if (!ls.is_array()) return r;
  for (const Json& l : ls) {
    Json& t = r[classe(l)];
    // kw = w·qte/1000 and kwh = kw·h: a 500 W line with qte 2 and h 4 adds 1 kW and 4 kWh.
    const double w = nombre(champ(l, "w"), 0) * quantite(l);
    t["kw"] = nombre(t["kw"], 0) + w / 1000;
    t["kwh"] = nombre(t["kwh"], 0) + w * nombre(champ(l, "h"), 0) / 1000;
    t["n"] = entier(t["n"], 0) + 1;
  }
  return r;
}

std::string delestables(const Json& projet) {
  std::string r;
  int n = 0;
  const Json& ls = lignes(projet);
  if (ls.is_array()) {
    for (const Json& l : ls) {
      if (classe(l) != "non") continue;
      // Lists at most five names; a sixth shed load adds "…" and stops the scan.
      if (++n > 5) {
        r += "…";
        break;
      }
      std::string nom(texte(champ(l, "nom")));
      // Drops a parenthesised suffix: "Cuisine (four)" becomes "Cuisine", and a name without " ("
      // is kept whole.
      nom = nom.substr(0, nom.find(" ("));
      r += (n > 1 ? ", " : "") + nom;
    }
  }
  // n stays non-zero once any shed load is found, so the fallback text appears only when there is
  // none.
  return n ? r : "à préciser (aucune charge à délester saisie)";
}

bool aDelester(const Json& projet) {
  const Json& ls = lignes(projet);
  return ls.is_array() && std::any_of(ls.begin(), ls.end(), [](const Json& l) { return classe(l) == "non"; });
}

// AC-coupled codes arrive on the main board's busbar, autonome on the inverter's generator input,
// and any other code on the inverter's AC IN.
std::string arrivee(const std::string& type) {
  if (type == "ess_ac" || type == "reseau")
    return "jeu de barres du TGBT (point de couplage AC des onduleurs et des armoires de stockage)";
  if (type == "autonome") return "entrée AC (groupe) de l'onduleur";
  return "entrée AC IN de l'onduleur";
}

std::string delestageParQui(const Json& projet, const std::string& type) {
  if (type == "ess_ac" || type == "reseau") {
    // The brand is read from the project's materiel object and added to the text when it is not
    // empty.
    const std::string_view marque = texte(champ(champ(projet, "materiel"), "marque"));
    return marque.empty() ? "sortie de commande de la supervision (EMS)"
                          : "sortie de commande de la supervision " + std::string(marque);
  }
  return "contact sec de l'onduleur (seuil de SOC)";
}

}  // namespace tessaro::sources
