/*
 * Turns appliance lists from outside into need objects built by besoin. For spreadsheet rows,
 * besoinsDepuisLignes looks among the first rows for one whose titles give both a name and a power
 * column (colonnesDe). It then passes every later row to besoinDeLigne, which reads the cells with
 * nombreSaisi and fills in defaults. For a .telec project, compter walks the niveaux and plan
 * trees counting objects by type, and depuisTelec makes one need per counted type found in
 * RECEPTEURS, using that table's power, hours and night share.
 */
#include "echanges/besoins.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "commun/js.h"
#include "data/texte.h"

namespace tessaro::echanges {

namespace {

// The header row must lie in rows 0 to 14; a header found only further down gives the error
// result.
constexpr std::size_t LIGNES_D_EN_TETE = 15;

std::string texteDeCellule(const Json& c) {
  if (c.is_string()) return std::string(texte(c));
  if (c.is_number()) return js::nombreEnTexte(nombre(c, 0));
  return {};
}

// Matching is by substring, not by whole word: "nom" also matches "nombre", which is why
// colonnesDe tests quantity before name.
bool contientUn(const std::string& titre, std::initializer_list<std::string_view> mots) {
  return std::any_of(mots.begin(), mots.end(), [&](std::string_view m) { return titre.find(m) != std::string::npos; });
}

struct Colonnes {
  long nom = -1, puissance = -1, quantite = -1, heures = -1, nuit = -1, demarrage = -1;
};

bool estNom(const std::string& t) {
  return contientUn(t, {"appareil", "designation", "equipement", "recepteur", "charge", "nom", "libelle", "description",
                        "load", "device", "appliance"});
}
// A title normalised ("Puissance (W)" → "puissance w"): a word "w" stands for a unit "(W)".
bool estPuissance(const std::string& t) {
  // The spaces added on both sides let " w " match the unit word at either end, as in "puissance
  // w". A title that is just "p", or starts with "p " as "p w" does, also counts.
  const std::string mots = " " + t + " ";
  return contientUn(t, {"puissance", "watt", "power"}) || mots.find(" w ") != std::string::npos || t == "p" ||
         t.rfind("p ", 0) == 0;
}

// Columns of a candidate header row; the first matching column wins for each role.
Colonnes colonnesDe(const Json& ligne) {
  Colonnes c;
  for (std::size_t i = 0; i < ligne.size(); ++i) {
    const std::string t = donnees::normaliser(texteDeCellule(ligne[i]));
    if (t.empty()) continue;
    const long k = static_cast<long>(i);
    // Only the first matching column keeps a role; a later column matching the same role is
    // ignored. The else-if chain below gives each column at most one role, tried in the order
    // power, quantity, hours, night, starting, name.
    auto prendre = [k](long& colonne) {
      if (colonne < 0) colonne = k;
    };
    // Power first: "Puissance de la charge (W)" is a power column, not a name column.
    if (estPuissance(t)) prendre(c.puissance);
    else if (contientUn(t, {"qte", "quantite", "nombre", "qty", "quantity"}) || t == "nb" || t.rfind("nb ", 0) == 0) prendre(c.quantite);
    else if (contientUn(t, {"heure", "h j", "duree", "hours", "usage"})) prendre(c.heures);
    else if (contientUn(t, {"nuit", "night"})) prendre(c.nuit);
    else if (contientUn(t, {"demarrage", "pointe", "surge", "start"})) prendre(c.demarrage);
    else if (estNom(t)) prendre(c.nom);
  }
  return c;
}

double celluleNombre(const Json& ligne, long colonne) {
  return colonne < 0 ? NAN : nombreSaisi(element(ligne, static_cast<std::size_t>(colonne)));
}

bool demarrageLourd(const std::string& nom) {
  return contientUn(donnees::normaliser(nom), {"frigo", "congel", "pompe", "clim", "split", "moteur", "compress"});
}

Json besoin(std::string nom, double w, double qte, double h, double nuit, double pic) {
  return Json::object({{"nom", std::move(nom)}, {"w", w}, {"qte", qte}, {"h", h}, {"nuit", nuit}, {"pic", pic}});
}

// Callers pass only headers that have name and power columns. A row with a blank name, or with a
// power that is missing, unreadable or zero, returns null and is skipped.
Json besoinDeLigne(const Json& ligne, const Colonnes& c) {
  const std::string nom = texteDeCellule(element(ligne, static_cast<std::size_t>(c.nom)));
  const double w = celluleNombre(ligne, c.puissance);
  if (donnees::normaliser(nom).empty() || !std::isfinite(w) || w == 0) return nullptr;
  const double q = celluleNombre(ligne, c.quantite);
  // The quantity is rounded and kept at 1 or more: 2.6 gives 3, while 0 and a missing value both
  // give 1.
  const double qte = std::isfinite(q) ? std::max(1.0, js::round(q)) : 1;
  const double hLue = celluleNombre(ligne, c.heures);
  const double h = std::isfinite(hLue) ? hLue : 4;
  const double nuitLue = celluleNombre(ligne, c.nuit);
  double nuit = 0.5;
  // A night value above 1 is taken as hours and turned into a share of the daily hours, capped at
  // 1. For example, 12 of 24 h gives 0.5 and 9 of 5 h gives 1; with no positive hours it gives 1.
  // A value of 1 or less is kept as a share, and no value gives 0.5.
  if (std::isfinite(nuitLue)) nuit = nuitLue > 1 ? std::min(1.0, h > 0 ? nuitLue / h : 1.0) : nuitLue;
  // The guess from the name applies only when there is no starting column. Once that column exists
  // its value wins, and a blank cell gives 1, even for a fridge.
  double pic = demarrageLourd(nom) ? 3 : 1;
  if (c.demarrage >= 0) {
    const double p = celluleNombre(ligne, c.demarrage);
    pic = std::isfinite(p) ? p : 1;
  }
  return besoin(nom, w, qte, h, nuit, pic);
}

}  // namespace

// Number cells pass through as they are. Text loses its spaces, tabs and UTF-8 no-break and narrow
// no-break spaces, and every comma becomes a point. strtod must then use up the whole text: "1
// 200,5" gives 1200.5, "12 W" fails on the W, and "1,200" reads as 1.2.
double nombreSaisi(const Json& cellule) {
  if (cellule.is_number()) return nombre(cellule, NAN);
  if (!cellule.is_string()) return NAN;
  std::string t;
  const std::string_view brut = texte(cellule);
  for (std::size_t i = 0; i < brut.size(); ++i) {
    if (brut[i] == ' ' || brut[i] == '\t') continue;
    // ++i here plus the loop's own increment pass both bytes; the three-byte case below adds 2 for
    // the same reason.
    if (brut.substr(i, 2) == "\xC2\xA0") {  // no-break space
      ++i;
      continue;
    }
    if (brut.substr(i, 3) == "\xE2\x80\xAF") {  // narrow no-break space
      i += 2;
      continue;
    }
    t += brut[i] == ',' ? '.' : brut[i];
  }
  if (t.empty()) return NAN;
  char* fin = nullptr;
  const double x = std::strtod(t.c_str(), &fin);
  return (fin && *fin == '\0' && std::isfinite(x)) ? x : NAN;
}

// Rows that are not arrays are skipped, both while looking for the header and below it. The first
// row with a name and a power column decides. Its result is returned even when no row below yields
// a need, so the besoins list can be empty.
Json besoinsDepuisLignes(const Json& lignes) {
  if (!lignes.is_array()) return Json::object({{"erreur", "Colonnes introuvables : il faut au moins une colonne « Appareil » et une colonne « Puissance (W) »."}});
  for (std::size_t r = 0; r < std::min(lignes.size(), LIGNES_D_EN_TETE); ++r) {
    if (!lignes[r].is_array()) continue;
    const Colonnes c = colonnesDe(lignes[r]);
    if (c.nom < 0 || c.puissance < 0) continue;
    Json besoins = Json::array();
    for (std::size_t k = r + 1; k < lignes.size(); ++k) {
      if (!lignes[k].is_array()) continue;
      Json b = besoinDeLigne(lignes[k], c);
      if (!b.is_null()) besoins.push_back(std::move(b));
    }
    return Json::object({{"besoins", std::move(besoins)}});
  }
  return Json::object({{"erreur", "Colonnes introuvables : il faut au moins une colonne « Appareil » et une colonne « Puissance (W) »."}});
}

// ---- ".telec" projects

namespace {

struct Recepteur {
  std::string_view type;
  std::string_view libelle;
  double w;     // [W]
  double h;     // [h/day]
  double nuit;  // share of the hours at night
};

// The receptor types of the sibling program, with the typical power and use the program assumes.
constexpr Recepteur RECEPTEURS[] = {
    {"prise", "Prises de courant", 200, 6, 0.4},       {"prise_double", "Prises doubles", 300, 6, 0.4},
    {"dcl", "Points lumineux (DCL)", 15, 5, 0.9},      {"plafonnier", "Plafonniers", 20, 5, 0.9},
    {"applique", "Appliques", 10, 5, 0.9},              {"spot", "Spots", 7, 5, 0.9},
    {"hublot", "Hublots", 12, 10, 1},                   {"split_int", "Climatiseurs (split)", 1100, 8, 0.6},
    {"chauffe_eau", "Chauffe-eau", 1500, 2, 0.3},       {"frigo", "Réfrigérateurs", 150, 24, 0.5},
    {"tv", "Téléviseurs", 100, 5, 0.6},                 {"pompe", "Pompes", 750, 2, 0.2},
    {"ventilateur", "Ventilateurs", 60, 8, 0.6},        {"projecteur", "Projecteurs", 50, 10, 1},
    {"lampadaire", "Lampadaires", 60, 11, 1},
};

// Counts the typed objects anywhere below `noeud` (levels, rooms, plans nest freely).
void compter(const Json& noeud, std::map<std::string, double>& comptes, int profondeur) {
  if (profondeur > 64) return;
  if (noeud.is_object()) {
    const Json& type = champ(noeud, "type");
    // Every object with a string type is counted, whether or not RECEPTEURS knows the type. Its
    // children are searched too, so a typed object inside another typed object adds to both
    // counts.
    if (type.is_string()) comptes[std::string(texte(type))] += 1;
    for (const auto& [cle, valeur] : noeud.items()) compter(valeur, comptes, profondeur + 1);
  } else if (noeud.is_array()) {
    for (const Json& v : noeud) compter(v, comptes, profondeur + 1);
  }
}

std::string texteOu(const Json& v, std::string_view defaut) {
  return v.is_string() && !texte(v).empty() ? std::string(texte(v)) : std::string(defaut);
}

}  // namespace

// Counts from niveaux and from plan add together. The needs follow the order of RECEPTEURS, not
// the order of the file, and a type with no objects yields no need.
Json depuisTelec(const Json& projet) {
  const Json& fiche = champ(projet, "projet");
  std::map<std::string, double> comptes;
  compter(champ(projet, "niveaux"), comptes, 0);
  compter(champ(projet, "plan"), comptes, 0);
  Json besoins = Json::array();
  for (const Recepteur& r : RECEPTEURS) {
    const auto trouve = comptes.find(std::string(r.type));
    if (trouve == comptes.end()) continue;
    const bool prise = r.type == "prise" || r.type == "prise_double";
    // One use per four sockets: they are not all used at once.
    const double qte = prise ? std::max(1.0, js::round(trouve->second / 4)) : trouve->second;
    const double pic = (r.type == "split_int" || r.type == "pompe" || r.type == "frigo") ? 3 : 1;
    besoins.push_back(besoin(std::string(r.libelle) + " (d'après Tessaro 3D Elec)", r.w, qte, r.h, r.nuit, pic));
  }
  return Json::object({{"nom", texteOu(champ(fiche, "nom"), texteOu(champ(projet, "nom"), "Projet Tessaro 3D Elec"))},
                       {"client", texteOu(champ(fiche, "client"), "")},
                       {"adresse", texteOu(champ(fiche, "adresse"), "")},
                       {"besoins", std::move(besoins)}});
}

}  // namespace tessaro::echanges
