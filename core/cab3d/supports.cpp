// Battery supports: the choice of a steel-angle rack, a concrete plinth or wall brackets, their size,
// their bill of materials, their technical sheet and quote.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cab3d/cab3d.h"
#include "cab3d/interne.h"
#include "commun/js.h"

namespace tessaro::cab3d {

namespace {

constexpr double EPS = 1e-9;  // floor and ceil of ratios that land on an integer in decimal

// Adding EPS before flooring lets a ratio that is mathematically an integer but computes a hair
// below it, such as 3.9999999999, still floor to 4 instead of 3.
int plancher(double x) { return static_cast<int>(std::floor(x + EPS)); }
// Subtracting EPS before ceiling stops a ratio that computes a hair above an integer, such as
// 3.0000000001, from rounding up to 4.
int plafond(double x) { return static_cast<int>(std::ceil(x - EPS)); }
// Scales by 10^decimales, rounds with js::round and scales back; for example arrondi(1.234, 2)
// gives js::round(123.4) / 100 = 1.23.
double arrondi(double x, int decimales) {
  const double f = std::pow(10.0, decimales);
  return js::round(x * f) / f;
}

// One steel-angle section with its mass per metre and the load per level it is sized for; the
// table below lists them by rising capacity.
struct Corniere {
  const char* nom;
  double kgm;     // mass [kg/m]
  double charge;  // load per level it carries [kg]
};
constexpr Corniere CORNIERES[] = {
    {"L 40 × 40 × 4", 2.42, 120}, {"L 50 × 50 × 5", 3.77, 300}, {"L 60 × 60 × 6", 5.42, 600}, {"L 70 × 70 × 7", 7.38, 1000}};

// Returns the first section whose capacity is at least the load, so 250 kg picks L 50 × 50 × 5
// (300 kg); any load above 1000 kg falls back to the last and largest section.
const Corniere& corniere(double charge) {
  for (const Corniere& c : CORNIERES)
    if (charge <= c.charge) return c;
  return CORNIERES[std::size(CORNIERES) - 1];
}

// Typical size of a battery of each chemistry when its record gives none: a 48 V 100 Ah LFP module,
// a 12 V 200 Ah lead-acid block [m].
struct Typique {
  double w, h, d;
};
constexpr Typique TYPIQUE_LFP = {0.44, 0.22, 0.40};
constexpr Typique TYPIQUE_PLOMB = {0.52, 0.22, 0.24};

const char* CATEGORIE = "Supports des batteries";

// Builds one bill-of-materials line {cat, nom, q, u, dim} under the fixed category;
// appliquerSupports later appends these same objects to the project's nomenclature.
Json ligne(const std::string& nom, double q, const char* u, const std::string& dim) {
  return {{"cat", CATEGORIE}, {"nom", nom}, {"q", q}, {"u", u}, {"dim", dim}};
}

// The bay count is added only when there is more than one bay.
std::string dimensions(double L, double D, double H, int baies) {
  std::string t = metres(L) + " m de long × " + metres(D) + " m de profondeur × " + metres(H) + " m de haut";
  if (baies > 1) t += " (" + std::to_string(baies) + " baies)";
  return t;
}

// Expects s to already hold the "lignes" and "conseils" arrays that supports creates. Worked case
// with the default LFP module (0.44 × 0.22 × 0.40 m, 25 kg) and n = 8: 4 levels per bay, 3
// batteries per level, 3 levels in 1 bay, L = 1.58, D = 0.48, H = 1.33 m, a 75 kg load giving L 40
// × 40 × 4, 18.64 m of angle, 4 bars and about 45.1 kg of steel.
void rack(Json& s, const Batterie& b, int n) {
  // Mirrors the height formula H = niveaux × (b.h + 0.17) + 0.16, so a bay stays within 2 m; the
  // clamp still allows one level when a single battery is taller than that, and caps a bay at 4
  // levels.
  const int niveauxParBaie = std::clamp(plancher((2.0 - 0.16) / (b.h + 0.17)), 1, 4);
  // Batteries per level are limited both by a 1.6 m span at b.w + 0.06 each and by 600 kg per
  // level, with at least one battery even if either limit gives zero.
  const int parNiveau = std::max(1, std::min(plancher(1.6 / (b.w + 0.06)), plancher(600 / b.kg)));
  const int totalNiveaux = plafond(static_cast<double>(n) / parNiveau);
  const int baies = plafond(static_cast<double>(totalNiveaux) / niveauxParBaie);
  // Spreads the levels evenly over the bays: 5 levels with at most 4 per bay give 2 bays of 3
  // levels rather than 4 + 1.
  const int niveaux = plafond(static_cast<double>(totalNiveaux) / baies);
  // When a bay holds fewer batteries than a full level, the rack is only as long as those
  // batteries need.
  const double L = std::min(parNiveau, plafond(static_cast<double>(n) / baies)) * (b.w + 0.06) + 0.08;
  const double D = b.d + 0.08, H = niveaux * (b.h + 0.17) + 0.16;
  // Load of one full level, never more than the whole bank.
  const double charge = std::min(parNiveau, n) * b.kg;
  const Corniere& c = corniere(charge);
  // Each bay needs 4 uprights of height H, 2 length rails per level and 2 depth rails per level
  // plus 2 more.
  const double acier = baies * (4 * H + 2 * niveaux * L + (2 * niveaux + 2) * D);
  // The total length is cut from 6 m bars with 10 % extra, rounded up: 18.64 m gives ceil(3.42) =
  // 4 bars.
  const int barres = plafond(acier / 6 * 1.1);
  const double kgAcier = acier * c.kgm;
  s.update({{"titre", "Rack en cornières acier"}, {"L", arrondi(L, 2)}, {"D", arrondi(D, 2)}, {"H", arrondi(H, 2)},
            {"dimensions", dimensions(L, D, H, baies)}, {"parNiveau", parNiveau}, {"niveaux", niveaux},
            {"niveauxParBaie", niveauxParBaie}, {"baies", baies}, {"chargeNiveau", arrondi(charge, 1)},
            {"corniere", {{"nom", c.nom}, {"kgm", c.kgm}, {"charge", c.charge}}},
            {"acier", {{"longueur", arrondi(acier, 2)}, {"barres", barres}, {"kg", arrondi(kgAcier, 1)}}}});
  const double surface = niveaux * baies * L * D;
  Json& l = s["lignes"];
  l.push_back(ligne(std::string("Cornière acier ") + c.nom + " (barre de 6 m)", barres, "barre",
                    metres(acier) + " m à débiter, " + js::nombreFr(kgAcier, 1) + " kg d'acier"));
  l.push_back(ligne("Tôle larmée 3 mm (plateau de niveau)", niveaux * baies, "pièce", metres(L) + " × " + metres(D) + " m"));
  l.push_back(ligne("Tapis caoutchouc isolant 5 mm", arrondi(surface, 1), "m²", "sur chaque plateau"));
  // 8 bolt sets per level plus 8 more, for each bay.
  l.push_back(ligne("Jeu de boulons M8 × 20 (vis, écrou, rondelles)", (8 * niveaux + 8) * baies, "jeu", "assemblage du rack"));
  l.push_back(ligne("Platine de pied 100 × 100 × 5 mm", 4 * baies, "pièce", "une par montant"));
  l.push_back(ligne("Cheville d'ancrage béton M10", 16 * baies, "pièce", "fixation au sol et au mur"));
  // Paint volume is acier × 0.05 rounded up to the next tenth of a litre: 18.64 m gives 0.932,
  // which becomes 1.0 L; EPS keeps an exact tenth from rising a step.
  l.push_back(ligne(std::string("Peinture antirouille + finition époxy") + (b.plomb() ? " anti-acide" : ""),
                    std::ceil(acier * 0.2 * 0.25 * 10 - EPS) / 10, "L", "deux couches"));
  l.push_back(ligne("Barrette de terre du rack + câble vert-jaune 6 mm²", 1, "ens.", "liaison à la barrette principale"));
  Json& a = s["conseils"];
  a.push_back("Charge par niveau : " + js::nombreFr(charge) + " kg ; la cornière " + c.nom + " en porte jusqu'à " +
              js::nombreFr(c.charge) + " kg par niveau.");
  a.push_back("Fixer les pieds au sol par chevilles M10 et le haut du rack au mur ; plateaux boulonnés, batteries calées.");
  a.push_back("Variantes : l'armoire ou le rack du fabricant des batteries, ou un socle en béton pour un petit parc.");
}

void socle(Json& s, const Batterie& b, int n) {
  const int rangee = parRangee("socle", b.w);
  const int rangees = plafond(static_cast<double>(n) / rangee);
  const double L = std::min(n, rangee) * (b.w + 0.06) + 0.3, D = rangees * (b.d + 0.35) + 0.2, H = 0.10;
  const double volume = L * D * H;
  // Bags of 50 kg for a 350 kg/m³ mix, rounded up: 0.2185 m³ needs 76.5 kg, which is 2 bags.
  const int sacs = plafond(volume * 350 / 50);
  s.update({{"titre", "Socle en béton"}, {"L", arrondi(L, 2)}, {"D", arrondi(D, 2)}, {"H", H},
            {"dimensions", dimensions(L, D, H, 1)}, {"rangees", rangees}, {"parRangee", rangee},
            {"beton", {{"volume", arrondi(volume, 3)}, {"sacs", sacs}}}});
  Json& l = s["lignes"];
  l.push_back(ligne("Ciment (sac de 50 kg)", sacs, "sac", "béton dosé à 350 kg/m³, " + js::nombreFr(volume, 2) + " m³"));
  l.push_back(ligne("Sable", arrondi(volume * 0.45, 2), "m³", "0,45 m³ par m³ de béton"));
  l.push_back(ligne("Gravier", arrondi(volume * 0.85, 2), "m³", "0,85 m³ par m³ de béton"));
  l.push_back(ligne("Treillis soudé", arrondi(L * D, 1), "m²", "armature du socle"));
  l.push_back(ligne("Tapis caoutchouc isolant 5 mm", arrondi(L * D, 1), "m²", "sous les batteries"));
  Json& a = s["conseils"];
  a.push_back("Socle en béton armé de 10 cm, lissé et de niveau : il protège les batteries de l'humidité du sol et des chocs.");
  a.push_back("Laisser 35 cm entre les rangées et 60 cm devant le parc pour l'accès aux bornes.");
}

// Rows use the 3.4 m span of parRangee; with n = 8 LFP modules this gives 6 per row, 2 rows, L =
// 3.0 m and H = 0.68 m, and the depth is just the battery depth.
void mur(Json& s, const Batterie& b, int n) {
  const int rangee = parRangee("mur", b.w);
  const int rangees = plafond(static_cast<double>(n) / rangee);
  const double L = std::min(n, rangee) * (b.w + 0.06), D = b.d, H = rangees * (b.h + 0.12);
  s.update({{"titre", "Fixation murale"}, {"L", arrondi(L, 2)}, {"D", arrondi(D, 2)}, {"H", arrondi(H, 2)},
            {"dimensions", dimensions(L, D, H, 1)}, {"rangees", rangees}, {"parRangee", rangee}});
  Json& l = s["lignes"];
  l.push_back(ligne("Console murale L 50 × 50 × 5 (ou supports du fabricant)", n, "pièce", "une par batterie"));
  l.push_back(ligne("Cheville d'ancrage M10 × 80", 4 * n, "pièce", "4 par batterie"));
  Json& a = s["conseils"];
  a.push_back("Mur porteur uniquement (béton ou maçonnerie pleine), jamais une cloison légère.");
  a.push_back("Bas des batteries à 30 cm au moins au-dessus du sol.");
}

// Replaces <, >, & and the double quote with HTML entities, so record text cannot break the table
// markup or its attributes; every other character is copied unchanged.
std::string echapper(std::string_view t) {
  std::string r;
  for (char c : t) {
    if (c == '<') r += "&lt;";
    else if (c == '>') r += "&gt;";
    else if (c == '&') r += "&amp;";
    else if (c == '"') r += "&quot;";
    else r += c;
  }
  return r;
}

// A missing or non-numeric quantity is shown as 0.
std::string quantite(const Json& q) { return js::nombreFrCourt(nombre(q, 0), 2); }

}  // namespace

// Chemistry must be set before the typical size is chosen, because plomb() reads it. Record sizes
// are in millimetres (L → width, l → depth, e → height) and are used only when all three are
// positive; otherwise the whole typical size is used and flagged. A missing or non-positive mass
// becomes 25 kg.
Batterie lireBatterie(const Json& record) {
  Batterie b;
  b.chimie = std::string(texte(champ(record, "chimie"), "LFP"));
  if (b.chimie.empty()) b.chimie = "LFP";
  const double L = nombre(champ(record, "L"), 0), l = nombre(champ(record, "l"), 0), e = nombre(champ(record, "e"), 0);
  if (L > 0 && l > 0 && e > 0) {
    b.w = L / 1000, b.d = l / 1000, b.h = e / 1000;
  } else {
    const Typique& t = b.plomb() ? TYPIQUE_PLOMB : TYPIQUE_LFP;
    b.w = t.w, b.h = t.h, b.d = t.d, b.typiques = true;
  }
  const double kg = nombre(champ(record, "kg"), 0);
  b.kg = kg > 0 ? kg : 25;
  return b;
}

// Returns an empty string when real dimensions were read; otherwise the typical size is given back
// in millimetres.
std::string noteDimensions(const Batterie& b) {
  if (!b.typiques) return "";
  return "Dimensions typiques d'une batterie " + b.chimie + " (" + js::nombreFr(b.w * 1000) + " × " + js::nombreFr(b.d * 1000) +
         " × " + js::nombreFr(b.h * 1000) + " mm, largeur × profondeur × hauteur) : la fiche de la batterie n'en donne pas.";
}

// A numeric prop.nbS on the results takes precedence over the project's materiel.nbS, with 1 as
// the default; the cast truncates any fraction.
int enSerie(const Json& projet, const Json& R) {
  const Json& p = champ(champ(R, "prop"), "nbS");
  return static_cast<int>(nombre(p.is_number() ? p : champ(champ(projet, "materiel"), "nbS"), 1));
}
int enParallele(const Json& projet, const Json& R) {
  const Json& p = champ(champ(R, "prop"), "nbP");
  return static_cast<int>(nombre(p.is_number() ? p : champ(champ(projet, "materiel"), "nbP"), 1));
}

// Any type other than "rack" uses the 3.4 m span; for a 0.44 m battery this gives 3 per rack level
// or 6 per row, and never fewer than 1.
int parRangee(const std::string& type, double largeur) {
  return std::max(1, plancher((type == "rack" ? 1.6 : 3.4) / (largeur + 0.06)));
}

std::string metres(double x) { return js::nombreFr(x, 2); }

Json cornieres() {
  Json r = Json::array();
  for (const Corniere& c : CORNIERES) r.push_back({{"nom", c.nom}, {"kgm", c.kgm}, {"charge", c.charge}});
  return r;
}

// A non-empty "integree" field means no support is needed. An explicit project choice wins, even
// over a battery meant for the wall. Otherwise the battery's wall mounting is used, and failing
// that, 1 to 4 batteries get a plinth and 5 or more get a rack.
std::string typeSupport(const Json& projet, const Json& batterie, int n) {
  if (!texte(champ(batterie, "integree")).empty()) return "";
  const std::string choix(texte(champ(champ(projet, "cab3d"), "support"), "auto"));
  if (choix == "rack" || choix == "socle" || choix == "mur") return choix;
  if (texte(champ(batterie, "montage")) == "mur") return "mur";
  return n > 4 ? "rack" : "socle";
}

// Returns null when there is no battery object, no positive battery count, or no support type. The
// arrays are created before the type-specific builder fills them, lead-acid advice goes after its
// advice, and the typical-size note comes last.
Json supports(const Json& projet, const Json& R) {
  const Json& bat = champ(R, "bat");
  if (!bat.is_object()) return nullptr;
  const int n = enSerie(projet, R) * enParallele(projet, R);
  const std::string type = typeSupport(projet, bat, n);
  if (n <= 0 || type.empty()) return nullptr;
  const Batterie b = lireBatterie(bat);
  const std::string choix(texte(champ(champ(projet, "cab3d"), "support"), "auto"));
  Json s = {{"type", type}, {"auto", choix != "rack" && choix != "socle" && choix != "mur"}, {"n", n}, {"kg", b.kg},
            {"kgTotal", arrondi(n * b.kg, 1)},
            {"bat", {{"w", b.w}, {"h", b.h}, {"d", b.d}, {"chimie", b.chimie}, {"typiques", b.typiques},
                     {"nom", std::string(texte(champ(bat, "fab"))) + " " + std::string(texte(champ(bat, "mod")))}}},
            {"lignes", Json::array()}, {"conseils", Json::array()}, {"notes", Json::array()}};
  if (type == "rack") rack(s, b, n);
  else if (type == "socle") socle(s, b, n);
  else mur(s, b, n);
  if (b.plomb())
    s["conseils"].push_back("Batteries au plomb : ventilation haute et basse du local (hydrogène), bac de rétention anti-acide "
                            "sous les batteries, aucune flamme ni étincelle à proximité.");
  if (b.typiques) s["notes"].push_back(noteDimensions(b));
  return s;
}

// Builds the technical sheet and the quote table as HTML. The angle rows appear only for a rack,
// since only rack sets "corniere". With pourDossier set, it adds two empty price columns and
// returns the bare tables; otherwise it wraps them in a titled block with a quote button.
std::string fiche(const Json& s, bool pourDossier) {
  if (!s.is_object()) return "";
  std::string r = "<table class=\"fiche-supports\"><tbody>";
  auto ligneFiche = [&r](std::string_view k, const std::string& v) {
    r += "<tr><th>" + echapper(k) + "</th><td>" + echapper(v) + "</td></tr>";
  };
  ligneFiche("Type", std::string(texte(champ(s, "titre"))));
  ligneFiche("Dimensions", std::string(texte(champ(s, "dimensions"))));
  ligneFiche("Batteries", std::to_string(entier(champ(s, "n"), 0)) + " × " + std::string(texte(champ(champ(s, "bat"), "nom"))));
  ligneFiche("Poids", js::nombreFrCourt(nombre(champ(s, "kg"), 0), 1) + " kg par batterie, " +
                          js::nombreFrCourt(nombre(champ(s, "kgTotal"), 0), 1) + " kg au total");
  if (champ(s, "corniere").is_object()) {
    ligneFiche("Cornière", std::string(texte(champ(champ(s, "corniere"), "nom"))));
    ligneFiche("Charge par niveau", js::nombreFrCourt(nombre(champ(s, "chargeNiveau"), 0), 1) + " kg (" +
                                        std::to_string(entier(champ(s, "parNiveau"), 0)) + " batteries par niveau, " +
                                        std::to_string(entier(champ(s, "niveaux"), 0)) + " niveaux)");
  }
  r += "</tbody></table>";
  r += std::string("<table class=\"devis-supports\"><thead><tr><th>Désignation</th><th>Qté</th><th>Unité</th><th>Détail</th>") +
       (pourDossier ? "<th>Prix unitaire</th><th>Total</th>" : "") + "</tr></thead><tbody>";
  for (const Json& l : champ(s, "lignes"))
    r += "<tr><td>" + echapper(texte(champ(l, "nom"))) + "</td><td>" + quantite(champ(l, "q")) + "</td><td>" +
         echapper(texte(champ(l, "u"))) + "</td><td>" + echapper(texte(champ(l, "dim"))) + "</td>" +
         (pourDossier ? "<td></td><td></td>" : "") + "</tr>";
  r += "</tbody></table><ul class=\"conseils-supports\">";
  for (const Json& c : champ(s, "conseils")) r += "<li>" + echapper(texte(c)) + "</li>";
  r += "</ul>";
  for (const Json& n : champ(s, "notes")) r += "<p class=\"aide\">" + echapper(texte(n)) + "</p>";
  if (pourDossier) return r;
  return "<div class=\"bloc supports-batteries\"><h2>Supports des batteries</h2>" + r +
         "<div class=\"boutons-ligne\"><button type=\"button\" class=\"btn\" data-act=\"u12devisSup\">Devis des supports "
         "(Excel)</button></div></div>";
}

// Returns two sheets. In the quote sheet the header is row 1, so the first line is row 2 and its
// total is the formula B2*E2, quantity times a unit price left blank, with 0 as its starting
// value. The second sheet lists key and value pairs and then each piece of advice.
Json devis(const Json& s) {
  Json lignes = Json::array({Json::array({"Désignation", "Quantité", "Unité", "Détail", "Prix unitaire", "Total"})});
  int i = 2;
  for (const Json& l : champ(s, "lignes")) {
    const std::string r = std::to_string(i++);
    lignes.push_back({champ(l, "nom"), champ(l, "q"), champ(l, "u"), champ(l, "dim"), "",
                      {{"f", "B" + r + "*E" + r}, {"v", 0}}});
  }
  Json fiche = Json::array({Json::array({"Type", champ(s, "titre")}), Json::array({"Dimensions", champ(s, "dimensions")}),
                            Json::array({"Batteries", champ(s, "n")}), Json::array({"Poids par batterie (kg)", champ(s, "kg")})});
  if (champ(s, "corniere").is_object()) {
    fiche.push_back({"Cornière", champ(champ(s, "corniere"), "nom")});
    fiche.push_back({"Charge par niveau (kg)", champ(s, "chargeNiveau")});
  }
  for (const Json& c : champ(s, "conseils")) fiche.push_back({"Conseil", c});
  return Json::array({{{"nom", "Devis supports"}, {"lignes", lignes}}, {{"nom", "Fiche"}, {"lignes", fiche}}});
}

// R is left untouched when there is nothing to support; the lines join the nomenclature only if it
// is already an array, and s is moved into R only after its lines have been copied.
void appliquerSupports(const Json& projet, Json& R) {
  Json s = supports(projet, R);
  if (s.is_null()) return;
  if (R["nomenclature"].is_array())
    for (const Json& l : s["lignes"]) R["nomenclature"].push_back(l);
  R["supports"] = std::move(s);
}

}  // namespace tessaro::cab3d
