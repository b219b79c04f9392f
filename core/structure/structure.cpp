/*
 * Designs a ground-mounted steel structure for the project's panel rows and renders it. calcul
 * derives one truss geometry from the panel size and tilt. It sizes each row as a table with
 * trusses at most 2 m apart, then collects every cut piece per profile and turns them into bars,
 * mass, concrete and bolt counts. appliquer stores that result as R.structure and puts its bill
 * lines in place of the generic structure lines of R.nomenclature. svgFerme, svgTable and fiche
 * read only that result object.
 */
#include "structure/structure.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "commun/js.h"

namespace tessaro::structure {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double ECART_MAX = 2.0;       // maximum truss spacing [m]
constexpr double DEBORD = 0.30;         // overhang at each table end [m]
constexpr double BORD_BAS = 0.80;       // lower panel edge above ground [m]
constexpr double SCELLEMENT = 0.60;     // posts embedded [m]
constexpr double RAIL = 0.10;           // rail and angle between panel and post head [m]
constexpr double PLOT = 0.40;           // footing side [m]
constexpr double FOUILLE = 0.80;        // footing depth [m]
constexpr double GRAVIER = 0.10;        // gravel layer under a footing [m]
constexpr double TUBE = 0.06;           // post section side [m]
constexpr double MARGE_SCIE = 0.005;    // saw margin between pieces [m]

// Key, label and mass per metre [kg/m]; calcul pairs PROFILS[i] with its i-th piece list, so the
// order posts, rafters, purlins, diagonals, crosses must hold.
struct Profil {
  const char* cle;
  const char* nom;
  double kgm;
};
// Hot-dip galvanised steel, sold in 6 m bars.
constexpr Profil PROFILS[] = {
    {"poteau", "Tube carré 60 × 60 × 3 mm", 5.19},  {"arba", "Cornière 50 × 50 × 5 mm", 3.77},
    {"panne", "Cornière 40 × 40 × 4 mm", 2.42},     {"diag", "Cornière 40 × 40 × 4 mm", 2.42},
    {"croix", "Cornière 30 × 30 × 3 mm", 1.36},
};

// Rounds metres to the nearest centimetre, e.g. 1.2345 → 1.23; most stored lengths pass through
// it.
double cm(double m) { return js::round(m * 100) / 100; }
std::string enCm(double m) { return js::nombreFr(m * 100, 0); }
double radians(double degres) { return degres * PI / 180; }

// The first numeric tilt among the row tilt, the layout tilt and the field's tilt, else 15°.
double inclinaison(const Json& projet, const Json& calepinage) {
  for (const Json* v : {&champ(calepinage, "inclRangee"), &champ(calepinage, "incl"), &champ(champ(projet, "champ"), "incl")})
    if (v->is_number()) return nombre(*v, 15);
  return 15;
}

// One row of panels as a table: its length, truss count, spacing, purlin length and cross-brace
// length.
struct Table {
  int panneaux = 0;
  double L = 0;  // length [m]
  int fermes = 0;
  double ecart = 0, panne = 0, croix = 0;
};

Table table(int panneaux, double L, double hB) {
  Table t;
  t.panneaux = panneaux;
  t.L = cm(L);
  t.fermes = std::max(2, static_cast<int>(std::ceil(js::round((t.L - 2 * DEBORD) / ECART_MAX * 1e9) / 1e9)) + 1);
  t.ecart = cm((t.L - 2 * DEBORD) / (t.fermes - 1));
  t.panne = cm(t.L + 0.10);
  t.croix = cm(std::sqrt(t.ecart * t.ecart + std::pow(std::max(0.3, hB - 0.20), 2)));
  return t;
}

// Total length, bars from decoupe, and mass = total length × kg/m rounded to whole kilograms.
Json profil(const Profil& p, const std::vector<double>& pieces) {
  double longueur = 0;
  for (double x : pieces) longueur += x;
  const Decoupe d = decoupe(pieces);
  return {{"cle", p.cle},         {"nom", p.nom},           {"kgm", p.kgm},
          {"pieces", pieces.size()}, {"longueur", cm(longueur)}, {"barres", d.barres},
          {"chute", cm(d.chute)}, {"kg", js::round(longueur * p.kgm)}};
}

// Two footings per truss. Each is a 0.4 × 0.4 × 0.8 m hole (0.128 m³) minus the gravel layer
// (0.016) and the embedded post (0.00216), leaving 0.10984 m³ of concrete. Ten trusses give 20
// footings, 2.20 m³ and ceil(2.1968 × 7) = 16 sacks at 350 kg/m³ in 50 kg sacks; water is 175 L
// per m³.
Json beton(int fermes) {
  const int plots = 2 * fermes;
  const double fouille = PLOT * PLOT * FOUILLE;
  const double parPlot = fouille - PLOT * PLOT * GRAVIER - TUBE * TUBE * SCELLEMENT;
  const double m3 = plots * parPlot;
  return {{"plots", plots},
          {"fouille", cm(plots * fouille)},
          {"m3", cm(m3)},
          {"sacs", static_cast<int>(std::ceil(js::round(m3 * 350 / 50 * 1e9) / 1e9))},
          {"sable", cm(m3 * 0.40)},
          {"gravier", cm(m3 * 0.80 + plots * PLOT * PLOT * GRAVIER)},
          {"eau", js::round(m3 * 175)}};
}

// The fallback is a static empty value, so the returned reference stays valid; barresTxt then
// shows 0 bars.
const Json& profilDe(const Json& s, std::string_view cle) {
  static const Json aucun;
  for (const Json& p : champ(s, "profils"))
    if (texte(champ(p, "cle")) == cle) return p;
  return aucun;
}

// Escapes &, <, > and " for HTML text and double-quoted attributes.
std::string echapper(std::string_view t) {
  std::string r;
  for (char c : t) {
    if (c == '&') r += "&amp;";
    else if (c == '<') r += "&lt;";
    else if (c == '>') r += "&gt;";
    else if (c == '"') r += "&quot;";
    else r += c;
  }
  return r;
}

// Lengths, masses and volumes round up to the next hundredth, counted items to the next whole
// number. Rounding at 1e-6 first strips float noise, so 2.2 m³ stays 2.20, while 2.2001 m³ becomes
// 2.21 and 15.3 pieces become 16.
Json ligne(std::string nom, double q, std::string_view u, std::string dim) {
  const bool continu = u == "m" || u == "kg" || u == "m³";
  const double arrondi = continu ? std::ceil(js::round(q * 1e6) / 1e4) / 100 : std::ceil(js::round(q * 1e6) / 1e6);
  return {{"cat", "Structure"}, {"nom", std::move(nom)}, {"q", arrondi}, {"u", u}, {"dim", std::move(dim)}};
}

std::string barresTxt(const Json& p) { return std::to_string(entier(champ(p, "barres"), 0)) + " barres de 6 m"; }

// The generic structure lines of the sizing that the steel structure replaces.
bool ligneGenerique(const Json& l) {
  // A line is generic when its category is Structure and its name starts (rfind at 0) with one of
  // these four words.
  if (texte(champ(l, "cat")) != "Structure") return false;
  const std::string_view n = texte(champ(l, "nom"));
  for (std::string_view mot : {"Rail", "Éclisse", "Poteau", "Fondation"})
    if (n.rfind(mot, 0) == 0) return true;
  return false;
}

}  // namespace

Json profils() {
  Json r = Json::array();
  for (const Profil& p : PROFILS) r.push_back({{"cle", p.cle}, {"nom", p.nom}, {"kgm", p.kgm}});
  return r;
}

// Ground-mounted when the field's mounting is "sol", or when the building's roof is "sol" with one
// of the listed mountings.
bool auSol(const Json& projet) {
  const std::string_view pose = texte(champ(champ(projet, "champ"), "pose"));
  if (pose == "sol") return true;
  return texte(champ(champ(projet, "batiment"), "toit")) == "sol" &&
         (pose == "surimpose" || pose == "sol" || pose == "triangle");
}

Decoupe decoupe(std::vector<double> pieces) {
  std::sort(pieces.begin(), pieces.end(), [](double a, double b) { return a > b; });
  std::vector<double> barres;  // used length of each bar cut into
  int entieres = 0;
  for (double p : pieces) {
    if (p > BARRE) {
      const int n = static_cast<int>(std::floor(p / BARRE));
      entieres += n;
      p -= n * BARRE;
      if (p <= 0.01) continue;
    }
    auto b = std::find_if(barres.begin(), barres.end(), [p](double u) { return u + p + MARGE_SCIE <= BARRE + 1e-9; });
    if (b == barres.end()) barres.push_back(p);
    else *b += p;
  }
  Decoupe d;
  d.barres = entieres + static_cast<int>(barres.size());
  for (double u : barres) d.chute += BARRE - u;
  return d;
}

Json calcul(const Json& projet, const Json& R) {
  // Returns null when the field is not on the ground, no rows are laid out, or a panel size is
  // missing or not positive.
  if (!auSol(projet)) return nullptr;
  const Json& pan = champ(R, "pan");
  const Json& calepinage = champ(R, "calepinage");
  const Json& rangees = champ(calepinage, "rangeesInfo");
  // Panel sizes in R.pan are in millimetres.
  const double longueur = nombre(champ(pan, "L"), 0) / 1000, largeur = nombre(champ(pan, "l"), 0) / 1000;
  if (!rangees.is_array() || rangees.empty() || !(longueur > 0) || !(largeur > 0)) return nullptr;

  const bool portrait = booleen(champ(champ(projet, "champ"), "portrait"), true);
  // Dp is the panel's dimension along the slope: its length in portrait (the default), its width
  // in landscape.
  const double Dp = portrait ? longueur : largeur;
  const double incl = inclinaison(projet, calepinage);
  const double sinI = std::sin(radians(incl)), cosI = std::cos(radians(incl));
  // Purlins sit at 20 % and 80 % of Dp from the lower edge, and each post head is that point's
  // height minus the rail. Dp 1.70 m at 15° gives a 0.34, b 1.36, hA 0.8 + 0.088 − 0.10 = 0.79 m,
  // hB 1.05 m and dx 1.02 × cos 15° = 0.99 m.
  const double a = 0.2 * Dp, b = 0.8 * Dp;
  const double hA = cm(BORD_BAS + a * sinI - RAIL), hB = cm(BORD_BAS + b * sinI - RAIL);
  const double dx = cm((b - a) * cosI);
  // The rafter runs 10 cm past each head, and the posts add 60 cm embedded: 1.39 and 1.65 m in the
  // example above.
  const double arba = cm(b - a + 0.20), poteauAvant = cm(hA + SCELLEMENT), poteauArriere = cm(hB + SCELLEMENT);
  // The diagonal runs from 20 cm up the rear post to the middle of the rafter, hence half the
  // spacing and the mean head height minus 0.20.
  const double diag = cm(std::sqrt(std::pow(dx / 2, 2) + std::pow((hA + hB) / 2 - 0.20, 2)));

  std::vector<double> poteaux, arbas, pannes, diags, croix;
  Json tables = Json::array();
  int fermes = 0, panneaux = 0, m10 = 0;
  for (const Json& r : rangees) {
    const Table t = table(static_cast<int>(entier(champ(r, "n"), 0)), nombre(champ(r, "long"), 0), hB);
    // Rows without a positive length are skipped and add nothing.
    if (!(t.L > 0)) continue;
    tables.push_back({{"n", tables.size() + 1}, {"panneaux", t.panneaux}, {"L", t.L}, {"fermes", t.fermes},
                      {"ecart", t.ecart}, {"panne", t.panne}, {"croix", t.croix}});
    fermes += t.fermes;
    panneaux += t.panneaux;
    // Eight M10 bolts per truss plus eight per table: 5 trusses give 48.
    m10 += 6 * t.fermes + 2 * t.fermes + 8;
    for (int i = 0; i < t.fermes; ++i) {
      // Every truss adds two posts, one rafter and one diagonal; every table adds two purlins and
      // four cross pieces.
      poteaux.insert(poteaux.end(), {poteauAvant, poteauArriere});
      arbas.push_back(arba);
      diags.push_back(diag);
    }
    pannes.insert(pannes.end(), 2, t.panne);
    croix.insert(croix.end(), 4, t.croix);
  }
  // When every row was skipped there is no structure.
  if (tables.empty()) return nullptr;

  Json profils = Json::array();
  const std::vector<double>* pieces[] = {&poteaux, &arbas, &pannes, &diags, &croix};
  double acier = 0;
  // Profile i gets piece list i, in the PROFILS order.
  for (std::size_t i = 0; i < std::size(PROFILS); ++i) {
    profils.push_back(profil(PROFILS[i], *pieces[i]));
    acier += nombre(profils.back()["kg"], 0);
  }
  const double pasCalepinage = nombre(champ(calepinage, "pitch"), 0);
  // The layout's pitch when it gives one, else the panel's horizontal depth plus 1 m; the aisle is
  // the pitch minus that depth, never negative.
  const double pas = cm(pasCalepinage > 0 ? pasCalepinage : Dp * cosI + 1);
  return {{"Dp", cm(Dp)},
          {"portrait", portrait},
          {"incl", incl},
          {"bordBas", BORD_BAS},
          {"bordHaut", cm(BORD_BAS + Dp * sinI)},
          {"a", cm(a)},
          {"b", cm(b)},
          {"hA", hA},
          {"hB", hB},
          {"dx", dx},
          {"coupes", {{"poteauAvant", poteauAvant}, {"poteauArriere", poteauArriere}, {"arba", arba}, {"diag", diag}}},
          {"tables", std::move(tables)},
          {"totaux", {{"fermes", fermes}, {"tables", rangees.size()}, {"panneaux", panneaux}}},
          {"profils", std::move(profils)},
          {"beton", beton(fermes)},
          {"boulons", {{"M10", m10}, {"M8", 4 * panneaux}}},
          {"pas", pas},
          {"allee", cm(std::max(0.0, pas - Dp * cosI))},
          {"acier", js::round(acier)}};
}

// Counts come from the truss and table totals, cut lengths from coupes and bar counts from the
// matching profile.
Json lignesNomenclature(const Json& s) {
  const Json& c = champ(s, "coupes");
  const int fermes = static_cast<int>(entier(champ(champ(s, "totaux"), "fermes"), 0));
  const int tables = static_cast<int>(champ(s, "tables").size());
  const Json& b = champ(s, "beton");
  // The map lists each distinct purlin length once, in ascending order, for the "2 par table"
  // text.
  std::map<double, int> longueursPannes;
  for (const Json& t : champ(s, "tables")) ++longueursPannes[nombre(champ(t, "panne"), 0)];
  std::string pannes;
  for (const auto& [l, n] : longueursPannes) pannes += (pannes.empty() ? "" : " / ") + enCm(l) + " cm";
  const std::string f = std::to_string(fermes);
  Json L = Json::array();
  L.push_back(ligne("Poteaux – Tube carré 60 × 60 × 3 mm galvanisé", 2.0 * fermes, "pce",
                    f + " avant de " + enCm(nombre(c["poteauAvant"], 0)) + " cm et " + f + " arrière de " +
                        enCm(nombre(c["poteauArriere"], 0)) + " cm (dont 60 cm scellés) → " + barresTxt(profilDe(s, "poteau"))));
  L.push_back(ligne("Arbalétriers – Cornière 50 × 50 × 5 mm galvanisée", fermes, "pce",
                    enCm(nombre(c["arba"], 0)) + " cm, percés à 10 cm de chaque extrémité → " + barresTxt(profilDe(s, "arba"))));
  L.push_back(ligne("Pannes (supports des panneaux) – Cornière 40 × 40 × 4 mm galvanisée", 2.0 * tables, "pce",
                    "2 par table : " + pannes + " → " + barresTxt(profilDe(s, "panne")) + " (éclissées)"));
  L.push_back(ligne("Diagonales de ferme – Cornière 40 × 40 × 4 mm galvanisée", fermes, "pce",
                    enCm(nombre(c["diag"], 0)) + " cm → " + barresTxt(profilDe(s, "diag"))));
  L.push_back(ligne("Croix de contreventement – Cornière 30 × 30 × 3 mm galvanisée", 4.0 * tables, "pce",
                    "2 croix par table (travées d'extrémité) → " + barresTxt(profilDe(s, "croix"))));
  L.push_back(ligne("Boulons M10 × 30 galvanisés (écrou + 2 rondelles)", nombre(champ(champ(s, "boulons"), "M10"), 0), "pce",
                    "assemblage des fermes, des pannes et des croix"));
  L.push_back(ligne("Béton des plots (dosé à 350 kg/m³)", nombre(b["m3"], 0), "m³",
                    std::to_string(entier(b["plots"], 0)) + " plots de 40 × 40 × 80 cm"));
  L.push_back(ligne("Ciment (sacs de 50 kg)", nombre(b["sacs"], 0), "sac", "350 kg par m³ de béton"));
  L.push_back(ligne("Sable", nombre(b["sable"], 0), "m³", "0,40 m³ par m³ de béton"));
  L.push_back(ligne("Gravier (béton + fond de fouille)", nombre(b["gravier"], 0), "m³", "0,80 m³ par m³ de béton et 10 cm sous chaque plot"));
  // One spray can per 400 kg of steel, at least one.
  L.push_back(ligne("Peinture zinc (retouche des coupes et perçages)",
                    std::max(1.0, std::ceil(nombre(champ(s, "acier"), 0) / 400)), "pce", "une bombe par 400 kg d'acier"));
  Json utiles = Json::array();
  // Lines whose quantity is zero, such as purlins when there are no tables, are left out.
  for (Json& l : L)
    if (nombre(l["q"], 0) > 0) utiles.push_back(std::move(l));
  return utiles;
}

// Does nothing when calcul gives null, leaving R as it was. Otherwise the new lines take the place
// of the first generic structure line, the other generic lines are dropped, and the new lines go
// at the end when there was no generic line. R.nomenclature is rebuilt only when it is already an
// array; R.structure is always set.
void appliquer(const Json& projet, Json& R) {
  Json s = calcul(projet, R);
  if (s.is_null()) return;
  const Json& avant = champ(R, "nomenclature");
  if (avant.is_array()) {
    Json apres = Json::array();
    bool place = false;
    const Json lignes = lignesNomenclature(s);
    for (const Json& l : avant) {
      if (ligneGenerique(l)) {
        if (!place)
          for (const Json& n : lignes) apres.push_back(n);
        place = true;
        continue;
      }
      apres.push_back(l);
    }
    if (!place)
      for (const Json& n : lignes) apres.push_back(n);
    R["nomenclature"] = std::move(apres);
  }
  R["structure"] = std::move(s);
}

// ---- drawings --------------------------------------------------------------------------------------

namespace {

// One-decimal text for SVG coordinates.
std::string n1(double x) { return js::toFixed(js::round(x * 10) / 10, 1); }

// Maps metres to pixels with k px per metre from origin (x0, y0); Y subtracts because SVG y grows
// downward.
struct Plan {
  double k, x0, y0;
  std::string X(double x) const { return n1(x0 + x * k); }
  std::string Y(double y) const { return n1(y0 - y * k); }
};

std::string trait(const Plan& p, double x1, double y1, double x2, double y2, std::string_view couleur, double largeur,
                  std::string_view extra = "") {
  return "<line x1=\"" + p.X(x1) + "\" y1=\"" + p.Y(y1) + "\" x2=\"" + p.X(x2) + "\" y2=\"" + p.Y(y2) +
         "\" stroke=\"" + std::string(couleur) + "\" stroke-width=\"" + n1(largeur) + "\"" + std::string(extra) + "/>";
}

// x and y are already pixels here; the text is escaped.
std::string texteSvg(double x, double y, std::string_view t, std::string_view extra = "") {
  return "<text x=\"" + n1(x) + "\" y=\"" + n1(y) + "\"" + std::string(extra) + ">" + echapper(t) + "</text>";
}

// A red dimension line between two points with arrow heads and its label.
std::string cote(const Plan& p, double x1, double y1, double x2, double y2, std::string_view libelle, double dxTexte,
                 double dyTexte) {
  // Both ends use the fleche marker, so any drawing that calls cote must include DEFS.
  const std::string fleches = " marker-start=\"url(#fleche)\" marker-end=\"url(#fleche)\"";
  return trait(p, x1, y1, x2, y2, "#c62828", 1.2, fleches) +
         texteSvg(p.x0 + (x1 + x2) / 2 * p.k + dxTexte, p.y0 - (y1 + y2) / 2 * p.k + dyTexte, libelle,
                  " fill=\"#c62828\" font-size=\"12\"");
}

// Arrow marker for dimensions (reversed at the start so that both ends point outward) and the
// hatch pattern for the ground; both drawings embed it.
constexpr std::string_view DEFS =
    "<defs><marker id=\"fleche\" viewBox=\"0 0 10 10\" refX=\"5\" refY=\"5\" markerWidth=\"7\" markerHeight=\"7\" "
    "orient=\"auto-start-reverse\"><path d=\"M0 0L10 5L0 10z\" fill=\"#c62828\"/></marker>"
    "<pattern id=\"hachures\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
    "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" stroke=\"#8d6e63\" stroke-width=\"2\"/></pattern></defs>";

// Colour and legend label for each member, in the PROFILS order; the drawings index it as 0 posts,
// 1 rafter, 2 purlins, 3 diagonal, 4 crosses.
constexpr std::string_view COULEURS[][2] = {{"#1565c0", "Poteaux (tube 60 × 60 × 3)"},
                                            {"#2e7d32", "Arbalétrier (cornière 50 × 50 × 5)"},
                                            {"#6a1b9a", "Pannes (cornière 40 × 40 × 4)"},
                                            {"#ef6c00", "Diagonale (cornière 40 × 40 × 4)"},
                                            {"#f9a825", "Croix de contreventement (cornière 30 × 30 × 3)"}};

// One swatch and one label per colour, 16 px apart, starting at (x, y).
std::string legende(double x, double y) {
  std::string r;
  for (const auto& [couleur, nom] : COULEURS) {
    r += "<rect x=\"" + n1(x) + "\" y=\"" + n1(y - 9) + "\" width=\"14\" height=\"8\" fill=\"" + std::string(couleur) + "\"/>";
    r += texteSvg(x + 20, y, nom, " font-size=\"11\"");
    y += 16;
  }
  return r;
}

}  // namespace

std::string svgFerme(const Json& s) {
  const double dx = nombre(champ(s, "dx"), 0), hA = nombre(champ(s, "hA"), 0), hB = nombre(champ(s, "hB"), 0);
  const double a = nombre(champ(s, "a"), 0), Dp = nombre(champ(s, "Dp"), 0), incl = nombre(champ(s, "incl"), 0);
  const double haut = nombre(champ(s, "bordHaut"), 0);
  const double cosI = std::cos(radians(incl)), sinI = std::sin(radians(incl));
  // 250 px cover the larger of the spacing plus 1.2 m and the top edge plus 1.2 m, and the front
  // post's foot sits at pixel (200, 330). dx 0.99 m with a top edge of 1.24 m gives 250 ÷ 2.44 ≈
  // 102 px/m.
  const Plan p{250 / std::max(dx + 1.2, haut + 0.6 + 0.6), 200, 330};
  std::string r = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"760\" height=\"500\" viewBox=\"0 0 760 500\" "
                  "font-family=\"sans-serif\">";
  r += DEFS;
  r += "<rect width=\"760\" height=\"500\" fill=\"#fff\"/>";
  r += texteSvg(380, 28, "Coupe d'une ferme (vue de côté) – cotes en cm", " text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\"");
  // Natural ground, hatched, and the two footings on their gravel layer.
  r += "<rect x=\"" + p.X(-0.9) + "\" y=\"" + p.Y(0) + "\" width=\"" + n1((dx + 1.8) * p.k) + "\" height=\"" +
       n1(1.0 * p.k) + "\" fill=\"url(#hachures)\" opacity=\"0.35\"/>";
  r += trait(p, -0.9, 0, dx + 0.9, 0, "#5d4037", 2);
  r += texteSvg(p.x0 + (dx + 0.9) * p.k + 6, p.y0 + 4, "Terrain naturel", " font-size=\"11\" fill=\"#5d4037\"");
  // A footing under each post: concrete from the ground down to FOUILLE − GRAVIER, then the gravel
  // layer below it.
  for (double x : {0.0, dx}) {
    r += "<rect x=\"" + p.X(x - PLOT / 2) + "\" y=\"" + p.Y(0) + "\" width=\"" + n1(PLOT * p.k) + "\" height=\"" +
         n1((FOUILLE - GRAVIER) * p.k) + "\" fill=\"#bdbdbd\" stroke=\"#616161\"/>";
    r += "<rect x=\"" + p.X(x - PLOT / 2) + "\" y=\"" + p.Y(-(FOUILLE - GRAVIER)) + "\" width=\"" + n1(PLOT * p.k) +
         "\" height=\"" + n1(GRAVIER * p.k) + "\" fill=\"#8d8d8d\"/>";
  }
  // Posts, rafter (10 cm past both heads along the slope), diagonal, panel.
  r += trait(p, 0, -SCELLEMENT, 0, hA, COULEURS[0][0], 5) + trait(p, dx, -SCELLEMENT, dx, hB, COULEURS[0][0], 5);
  r += trait(p, -0.1 * cosI, hA - 0.1 * sinI, dx + 0.1 * cosI, hB + 0.1 * sinI, COULEURS[1][0], 4);
  r += trait(p, dx, 0.20, dx / 2, (hA + hB) / 2, COULEURS[3][0], 3);
  const double xBas = -a * cosI, xHaut = (Dp - a) * cosI;
  r += trait(p, xBas, BORD_BAS, xHaut, haut, "#263238", 7);
  r += texteSvg(p.x0 + (xBas + xHaut) / 2 * p.k - 40, p.y0 - (BORD_BAS + haut) / 2 * p.k - 14, "Panneau (" + enCm(Dp) + " cm)",
                " font-size=\"12\"");
  for (const auto& [x, h] : {std::pair{0.0, hA}, std::pair{dx, hB}})
    r += "<circle cx=\"" + p.X(x) + "\" cy=\"" + p.Y(h) + "\" r=\"3.5\" fill=\"#0d47a1\"/>";
  // Dimensions.
  r += cote(p, -0.45, 0, -0.45, hA, "h avant " + enCm(hA) + " cm", -100, 4);
  r += cote(p, dx + 0.45, 0, dx + 0.45, hB, "h arrière " + enCm(hB) + " cm", 8, 4);
  r += cote(p, 0, -FOUILLE - 0.15, dx, -FOUILLE - 0.15, "entraxe " + enCm(dx) + " cm", -40, 16);
  r += cote(p, dx + 0.3, -FOUILLE, dx + 0.3, 0, "fouille " + enCm(FOUILLE) + " cm", 8, 4);
  r += texteSvg(p.x0 + xBas * p.k - 10, p.y0 - BORD_BAS * p.k + 18, "bord bas à " + enCm(BORD_BAS) + " cm du sol",
                " font-size=\"12\" text-anchor=\"end\"");
  r += texteSvg(p.x0 + xHaut * p.k + 8, p.y0 - haut * p.k, "inclinaison " + js::nombreFrCourt(incl, 1) + "°", " font-size=\"12\"");
  r += legende(20, 400);
  return r + "</svg>";
}

std::string svgTable(const Json& s) {
  const Json* plus = nullptr;
  // Keeps the longest table; among equal lengths the first one found stays.
  for (const Json& t : champ(s, "tables"))
    if (!plus || nombre(champ(t, "L"), 0) > nombre(champ(*plus, "L"), 0)) plus = &t;
  std::string r = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"760\" height=\"220\" viewBox=\"0 0 760 220\" "
                  "font-family=\"sans-serif\"><rect width=\"760\" height=\"220\" fill=\"#fff\"/>";
  // With no tables the drawing is an empty white frame.
  if (!plus) return r + "</svg>";
  const Json& t = *plus;
  const double L = nombre(champ(t, "L"), 0), ecart = nombre(champ(t, "ecart"), 0);
  const int n = static_cast<int>(entier(champ(t, "panneaux"), 0)), fermes = static_cast<int>(entier(champ(t, "fermes"), 0));
  const double incl = nombre(champ(s, "incl"), 0), Dp = nombre(champ(s, "Dp"), 0);
  const double profondeur = Dp * std::cos(radians(incl));
  // The length is fitted to 680 px and the depth to 80 px; the 0.1 m floor keeps a zero size from
  // dividing by zero. Y is not flipped, since this is a top view.
  const double kx = 680 / std::max(L, 0.1), ky = 80 / std::max(profondeur, 0.1), x0 = 40, y0 = 50;
  auto X = [&](double x) { return n1(x0 + x * kx); };
  auto Y = [&](double y) { return n1(y0 + y * ky); };
  r += DEFS;
  r += texteSvg(380, 22, "Table la plus longue (vue de dessus) : " + std::to_string(n) + " panneaux, " + enCm(L) + " cm – " +
                             std::to_string(fermes) + " fermes tous les " + enCm(ecart) + " cm",
                " text-anchor=\"middle\" font-size=\"13\" font-weight=\"bold\"");
  r += "<rect x=\"" + X(0) + "\" y=\"" + Y(0) + "\" width=\"" + n1(L * kx) + "\" height=\"" + n1(profondeur * ky) +
       "\" fill=\"#cfd8dc\" stroke=\"#263238\"/>";
  // Panel joints are drawn only for tables of up to 200 panels.
  for (int i = 1; i < n && n <= 200; ++i)
    r += "<line x1=\"" + X(L * i / n) + "\" y1=\"" + Y(0) + "\" x2=\"" + X(L * i / n) + "\" y2=\"" + Y(profondeur) +
         "\" stroke=\"#90a4ae\" stroke-width=\"0.8\"/>";
  const double yA = profondeur * 0.8, yB = profondeur * 0.2;  // purlin a near the lower (front) edge
  for (double y : {yA, yB})
    r += "<line x1=\"" + X(-0.05) + "\" y1=\"" + Y(y) + "\" x2=\"" + X(L + 0.05) + "\" y2=\"" + Y(y) + "\" stroke=\"" +
         std::string(COULEURS[2][0]) + "\" stroke-width=\"2\"/>";
  for (int i = 0; i < fermes; ++i) {
    // Trusses start after the 30 cm overhang, at the table's recorded spacing.
    const double x = DEBORD + i * ecart;
    r += "<line x1=\"" + X(x) + "\" y1=\"" + Y(yB) + "\" x2=\"" + X(x) + "\" y2=\"" + Y(yA) + "\" stroke=\"" +
         std::string(COULEURS[1][0]) + "\" stroke-width=\"3\"/>";
    for (double y : {yA, yB}) r += "<circle cx=\"" + X(x) + "\" cy=\"" + Y(y) + "\" r=\"3\" fill=\"#1565c0\"/>";
  }
  // Crosses go in the first and last bays, at indices 0 and fermes − 2; with two trusses both are
  // 0 and the one bay is drawn twice, and a negative index is skipped.
  for (int i : {0, fermes - 2}) {
    if (i < 0) continue;
    const double x1 = DEBORD + i * ecart, x2 = x1 + ecart;
    const std::string style = "\" stroke=\"" + std::string(COULEURS[4][0]) + "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>";
    r += "<line x1=\"" + X(x1) + "\" y1=\"" + Y(yB) + "\" x2=\"" + X(x2) + "\" y2=\"" + Y(yA) + style;
    r += "<line x1=\"" + X(x1) + "\" y1=\"" + Y(yA) + "\" x2=\"" + X(x2) + "\" y2=\"" + Y(yB) + style;
  }
  r += texteSvg(x0, y0 + profondeur * ky + 22, "débord 30 cm à chaque bout ; fermes en vert, plots en bleu, pannes en violet, "
                                               "croix en orange (travées d'extrémité)", " font-size=\"11\"");
  r += texteSvg(x0, y0 + profondeur * ky + 40,
                "Écart entre tables (bord à bord, pour l'ombre et l'entretien) : " + enCm(nombre(champ(s, "allee"), 0)) +
                    " cm ; pas entre tables : " + enCm(nombre(champ(s, "pas"), 0)) + " cm.",
                " font-size=\"11\"");
  return r + "</svg>";
}

// ---- sheet -----------------------------------------------------------------------------------------

namespace {

std::string td(std::string_view t) { return "<td>" + echapper(t) + "</td>"; }
// Builds an HTML table with escaped headers and cells.
std::string tableau(std::initializer_list<std::string_view> entetes, const std::vector<std::vector<std::string>>& lignes) {
  std::string r = "<table class=\"table\"><thead><tr>";
  for (std::string_view e : entetes) r += "<th>" + echapper(e) + "</th>";
  r += "</tr></thead><tbody>";
  for (const auto& l : lignes) {
    r += "<tr>";
    for (const std::string& c : l) r += td(c);
    r += "</tr>";
  }
  return r + "</tbody></table>";
}

std::string m3(double v) { return js::nombreFr(v, 2) + " m³"; }

// Posts, rafters and diagonals each take one row with the truss count. Purlins and crosses are
// grouped by (panels, trusses): each group shows the lengths of the last table seen with that key,
// with 2 purlins and 4 crosses per table.
std::string listeDeCoupe(const Json& s) {
  const Json& c = champ(s, "coupes");
  const std::string f = std::to_string(entier(champ(champ(s, "totaux"), "fermes"), 0));
  std::vector<std::vector<std::string>> L = {
      {"Poteau avant", PROFILS[0].nom, enCm(nombre(c["poteauAvant"], 0)) + " cm", f},
      {"Poteau arrière", PROFILS[0].nom, enCm(nombre(c["poteauArriere"], 0)) + " cm", f},
      {"Arbalétrier", PROFILS[1].nom, enCm(nombre(c["arba"], 0)) + " cm", f},
      {"Diagonale", PROFILS[3].nom, enCm(nombre(c["diag"], 0)) + " cm", f}};
  // Purlins and crosses grouped by identical tables.
  std::map<std::pair<int, int>, std::pair<const Json*, int>> groupes;
  for (const Json& t : champ(s, "tables")) {
    auto& g = groupes[{static_cast<int>(entier(champ(t, "panneaux"), 0)), static_cast<int>(entier(champ(t, "fermes"), 0))}];
    g.first = &t;
    ++g.second;
  }
  for (const auto& [cle, g] : groupes) {
    const double panne = nombre(champ(*g.first, "panne"), 0);
    // Only purlins longer than a bar get the splice note.
    L.push_back({"Pannes (tables de " + std::to_string(cle.first) + " panneaux, " + std::to_string(cle.second) + " fermes)" +
                     (panne > BARRE ? " (éclissées si > 600 cm)" : ""),
                 PROFILS[2].nom, enCm(panne) + " cm", std::to_string(2 * g.second)});
    L.push_back({"Croix (tables de " + std::to_string(cle.first) + " panneaux)", PROFILS[4].nom,
                 enCm(nombre(champ(*g.first, "croix"), 0)) + " cm", std::to_string(4 * g.second)});
  }
  return tableau({"Pièce", "Profilé", "Coupe", "Quantité"}, L);
}

// One row per profile with its pieces, total length, bars, offcut and mass, then a row with the
// steel total.
std::string acierAAcheter(const Json& s) {
  std::vector<std::vector<std::string>> L;
  for (const Json& p : champ(s, "profils"))
    L.push_back({std::string(texte(champ(p, "nom"))) + " (" + std::string(texte(champ(p, "cle"))) + ")",
                 std::to_string(entier(champ(p, "pieces"), 0)), js::nombreFr(nombre(champ(p, "longueur"), 0), 2) + " m",
                 barresTxt(p), js::nombreFr(nombre(champ(p, "chute"), 0), 2) + " m",
                 js::nombreFr(nombre(champ(p, "kg"), 0), 0) + " kg"});
  L.push_back({"Total acier galvanisé", "", "", "", "", js::nombreFr(nombre(champ(s, "acier"), 0), 0) + " kg"});
  return tableau({"Profilé", "Pièces", "Longueur totale", "Barres", "Chutes", "Poids"}, L);
}

std::string fondations(const Json& s) {
  const Json& b = champ(s, "beton");
  return tableau({"Fondations", "Quantité"},
                 {{"Plots de 40 × 40 × 80 cm", std::to_string(entier(b["plots"], 0))},
                  {"Terre à excaver", m3(nombre(b["fouille"], 0))},
                  {"Béton dosé à 350 kg/m³", m3(nombre(b["m3"], 0))},
                  {"Ciment (sacs de 50 kg)", std::to_string(entier(b["sacs"], 0))},
                  {"Sable", m3(nombre(b["sable"], 0))},
                  {"Gravier (béton + fond de fouille)", m3(nombre(b["gravier"], 0))},
                  {"Eau", js::nombreFr(nombre(b["eau"], 0), 0) + " L"}});
}

std::string modeOperatoire(const Json& s, double latitude) {
  // South of the equator the tables face north; a latitude of 0 or a missing one gives south.
  const std::string orientation = latitude < 0 ? "plein nord" : "plein sud";
  const Json& t0 = element(champ(s, "tables"), 0);
  const std::vector<std::string> etapes = {
      "Implantation : tracer au cordeau l'axe de chaque table, orientée " + orientation + " ; poteaux avant et arrière à " +
          enCm(nombre(champ(s, "dx"), 0)) + " cm d'entraxe, fermes tous les " + enCm(nombre(champ(t0, "ecart"), 0)) +
          " cm (voir la liste de coupe pour chaque table).",
      "Fouilles de 40 × 40 × 80 cm à chaque poteau, fond garni de 10 cm de gravier.",
      "Coupe des profilés aux longueurs de la liste, perçage Ø 11 mm ; poteaux posés dans les fouilles, enfoncés de 60 cm, "
      "d'aplomb et de niveau (cordeau).",
      "Béton : un sac de 50 kg de ciment + 57 L de sable + 115 L de gravier + 25 L d'eau ; vibrer, garder humide 3 jours, "
      "attendre 7 jours avant de charger.",
      "Boulonner l'arbalétrier sur les têtes de poteaux, puis la diagonale ; contrôler l'inclinaison de " +
          js::nombreFrCourt(nombre(champ(s, "incl"), 0), 1) + "°.",
      "Pannes à " + enCm(nombre(champ(s, "a"), 0)) + " cm et " + enCm(nombre(champ(s, "b"), 0)) +
          " cm du bord bas du panneau, éclissées au droit d'une ferme.",
      "Croix de contreventement dans les travées d'extrémité, serrage de tous les boulons, retouche des coupes et perçages "
      "à la peinture zinc.",
      "Panneaux fixés par pinces avec 2 cm d'écart, bord bas à 80 cm du sol.",
      "Mise à la terre de chaque table par un conducteur de 6 mm² vert-jaune jusqu'à la barrette de terre."};
  std::string r = "<ol>";
  for (const std::string& e : etapes) r += "<li>" + echapper(e) + "</li>";
  return r + "</ol>";
}

}  // namespace

// Returns an empty string when the structure is not an object. With pourDossier the bare content
// is returned; otherwise it is wrapped in a titled block with a button whose data-act is
// "st133svg".
std::string fiche(const Json& s, double latitude, bool pourDossier) {
  if (!s.is_object()) return {};
  const Json& tot = champ(s, "totaux");
  const std::string resume =
      std::to_string(entier(champ(tot, "tables"), 0)) + " table(s), " + std::to_string(entier(champ(tot, "panneaux"), 0)) +
      " panneaux en " + (booleen(champ(s, "portrait"), true) ? "portrait" : "paysage") + ", inclinaison " +
      js::nombreFrCourt(nombre(champ(s, "incl"), 0), 1) + "°, bord bas à " + enCm(nombre(champ(s, "bordBas"), 0)) +
      " cm et bord haut à " + enCm(nombre(champ(s, "bordHaut"), 0)) + " cm du sol ; " +
      std::to_string(entier(champ(tot, "fermes"), 0)) + " fermes, " + std::to_string(entier(champ(champ(s, "beton"), "plots"), 0)) +
      " plots et " + std::to_string(entier(champ(champ(s, "boulons"), "M10"), 0)) + " boulons M10.";
  std::string r = "<p>" + echapper(resume) + "</p>";
  r += "<h3>Plan coté</h3><div class=\"structure-plans\">" + svgFerme(s) + svgTable(s) + "</div>";
  r += "<h3>Liste de coupe</h3>" + listeDeCoupe(s);
  r += "<h3>Acier à acheter</h3>" + acierAAcheter(s);
  r += "<h3>Fondations</h3>" + fondations(s);
  r += "<h3>Mode opératoire</h3>" + modeOperatoire(s, latitude);
  r += "<p class=\"aide\">Ces dimensions conviennent pour un vent jusqu'à 120 km/h et un sol ferme. En sol sableux, sur "
       "remblai ou sur un site très exposé, prévoir des plots de 50 × 50 × 100 cm et l'avis d'un ingénieur structure.</p>";
  if (pourDossier) return r;
  return "<div class=\"bloc structure-sol\"><h2>Structure au sol (acier galvanisé)</h2>" + r +
         "<div class=\"boutons-ligne\"><button type=\"button\" class=\"btn\" data-act=\"st133svg\">⬇ Dessin de la ferme "
         "(SVG)</button></div></div>";
}

}  // namespace tessaro::structure
