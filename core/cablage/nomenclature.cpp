/*
 * Assembles the bill of materials as one flat list, section by section in a fixed call order:
 * equipment, DC wiring, battery and AC wiring, protections, earthing and fixing, then structure.
 * Each helper reads the strings result, cable sizing, layout or protection rows and appends
 * through a shared Liste. Liste rounds every quantity by its unit and drops any line at zero or
 * below. Helpers can therefore add lines whose count may be zero; hooks vanish on ground mounts
 * this way.
 */
#include "cablage/nomenclature.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "commun/js.h"
#include "data/donnees.h"
#include "dim/besoins.h"

namespace tessaro::cablage {

namespace {

using dim::nf0;

constexpr double BARRE = 4.2;  // rail bar length [m]

class Liste {
 public:
  // Rounding happens before the test, so 0.0000004 m becomes 0 and is dropped; !(q > 0) also drops
  // a NaN quantity.
  void ajouter(std::string_view cat, std::string nom, double q, std::string_view u, std::string dim) {
    q = arrondirQuantite(q, u);
    if (!(q > 0)) return;
    lignes_.push_back({{"cat", cat}, {"nom", std::move(nom)}, {"q", q}, {"u", u}, {"dim", std::move(dim)}});
  }
  Json fin() { return std::move(lignes_); }

 private:
  Json lignes_ = Json::array();
};

// Gives "L × l × e mm" only when both L and l are positive, with e optional, then appends the
// weight. The result is empty when no field is set.
std::string dimensions(const Json& r) {
  const double L = nombre(champ(r, "L"), 0), l = nombre(champ(r, "l"), 0), e = nombre(champ(r, "e"), 0);
  const double kg = nombre(champ(r, "kg"), 0);
  std::string t;
  if (L > 0 && l > 0) t = nf0(L) + " × " + nf0(l) + (e > 0 ? " × " + nf0(e) : std::string()) + " mm";
  if (kg > 0) t += (t.empty() ? "" : ", ") + nf0(kg) + " kg";
  return t;
}

// Empty pieces are skipped so no stray separators appear: {"48 V", "", "8 modules"} gives "48 V, 8
// modules".
std::string joindre(std::initializer_list<std::string> morceaux) {
  std::string t;
  for (const std::string& m : morceaux) {
    if (m.empty()) continue;
    if (!t.empty()) t += ", ";
    t += m;
  }
  return t;
}

int nombrePanneaux(const Json& chaines, const Json& calepinage) {
  const std::int64_t n = entier(champ(chaines, "nPan"), 0);
  if (n > 0) return static_cast<int>(n);
  const Json& p = champ(calepinage, "panneaux");
  return p.is_array() ? static_cast<int>(p.size()) : 0;
}

// An explicit rangees count wins, else one row per rangeesInfo entry. The result is 0 when the
// layout has neither, which drops the row-extension line.
int nombreRangees(const Json& calepinage) {
  const std::int64_t r = entier(champ(calepinage, "rangees"), 0);
  if (r > 0) return static_cast<int>(r);
  const Json& info = champ(calepinage, "rangeesInfo");
  return info.is_array() ? static_cast<int>(info.size()) : 0;
}

void equipements(Liste& L, const Materiel& m, int nPan) {
  if (m.pan.is_object()) L.ajouter("Panneaux", dim::nomComplet(m.pan), nPan, "pce", dimensions(m.pan));
  if (m.ond.is_object()) L.ajouter("Conversion", dim::nomComplet(m.ond), m.nOnd, "pce", dimensions(m.ond));
  if (m.reg.is_object()) {
    L.ajouter("Conversion", dim::nomComplet(m.reg), m.nReg, "pce",
              joindre({nf0(nombre(champ(m.reg, "ich"), 0)) + " A", nf0(nombre(champ(m.reg, "vmax"), 0)) + " V PV maxi"}));
  }
  if (!m.bat.is_object()) return;
  const double modules = nombre(champ(m.bat, "nModules"), 0);
  L.ajouter("Stockage", dim::nomComplet(m.bat), m.nbS * m.nbP, "pce",
            joindre({nf0(nombre(champ(m.bat, "u"), 0)) + " V " + nf0(nombre(champ(m.bat, "ah"), 0)) + " Ah",
                     dimensions(m.bat), modules > 0 ? nf0(modules) + " modules" : std::string()}));
  if (booleen(champ(m.bat, "bmsVictron"), false)) {
    L.ajouter("Stockage", "BMS Victron (VE.Bus BMS V2 ou Lynx Smart BMS) – obligatoire pour les batteries Lithium Smart",
              1, "pce", "coupe la charge et la décharge des batteries Victron");
  }
}

void cablageDC(Liste& L, const Json& chaines, const Json& cables, const Materiel& m, int rangees) {
  const int nStr = static_cast<int>(entier(champ(chaines, "nStr"), 0));
  if (nStr <= 0) return;
  const int trackers = static_cast<int>(std::max<std::int64_t>(1, entier(champ(champ(chaines, "mppt"), "n"), 1)));
  // Each string needs a pair at each end plus 10 %. Five strings give 11 pairs, because the
  // rounding absorbs the floating error of 10 × 1.1.
  L.ajouter("Câblage DC", accessoire("mc4"), nStr * 2 * 1.1, "paire", "2 par chaîne + 10 % de réserve");
  // Y connectors join two strings on one MPPT only when the inverter has no positive iEntree. They
  // are also skipped for a grid inverter taking two or more strings per MPPT, where unset counts
  // as 2.
  const bool entreesSuffisantes = estOnduleurReseau(m.ond) && nombre(champ(m.ond, "chainesParMppt"), 2) >= 2;
  if (entier(champ(chaines, "parMppt"), 0) == 2 && nombre(champ(m.ond, "iEntree"), 0) <= 0 && !entreesSuffisantes) {
    L.ajouter("Câblage DC", accessoire("mc4y"), trackers * 2, "paire", "mise en parallèle de 2 chaînes");
  }
  const Json& dc = champ(cables, "dc");
  const std::string S = nf0(nombre(champ(dc, "S"), 4));
  const double ltot = nombre(champ(dc, "Ltot"), 0);
  // Both poles take the sized total plus 5 %, or 20 m per string when no DC length was sized. The
  // section defaults to 4 mm².
  const double metres = ltot > 0 ? 1.05 * ltot : 20.0 * nStr;
  L.ajouter("Câblage DC", "Câble solaire " + S + " mm² rouge", metres, "m", "H1Z2Z2-K, pôle +");
  L.ajouter("Câblage DC", "Câble solaire " + S + " mm² noir", metres, "m", "H1Z2Z2-K, pôle −");
  // A single row or no row gives 0 or a negative length, which ajouter drops.
  L.ajouter("Câblage DC", "Rallonges entre rangées " + S + " mm²", (rangees - 1) * 4.0, "m", "2 × 2 m par rangée suivante");
  L.ajouter("Coffrets", accessoire("coffdc"), trackers, "pce", "IP65, avec sectionneur et parafoudre");
}

void cablageBatteries(Liste& L, const Json& bat, const Materiel& m) {
  if (!bat.is_object()) return;
  const bool hv = booleen(champ(bat, "hv"), false);
  const int n = static_cast<int>(entier(champ(bat, "n"), 1));
  const std::string S = nf0(nombre(champ(bat, "S"), 0));
  const int batteries = m.nbS * m.nbP;
  // Each battery run gets 20 % extra; a run is per high-voltage string or per inverter, times n.
  // Add 0.5 m per link between batteries: L 3 m, 2 inverters, n 1 and 2 × 2 batteries give 7.2 +
  // 1.5 = 8.7 m per pole.
  const double metres = 1.2 * nombre(champ(bat, "L"), 0) * (hv ? m.nbP : m.nOnd) * n + 0.5 * (batteries - 1);
  L.ajouter("Câblage batteries", "Câble souple " + S + " mm² rouge", metres, "m", "pôle +, avec cosses");
  L.ajouter("Câblage batteries", "Câble souple " + S + " mm² noir", metres, "m", "pôle −, avec cosses");
  // Four lugs per run plus two per battery: 4 × 2 + 2 × 4 = 16 in that example.
  L.ajouter("Câblage batteries", "Cosse cuivre à sertir " + S + " mm²", 4 * m.nOnd * n + 2 * batteries, "pce",
            "sertissage hydraulique");
  // Low-voltage banks of several batteries get a lead from each battery to the busbar. It is 50
  // mm² up to 150 A of ibat, else 95 mm².
  if (!hv && batteries > 1) {
    const std::string liaison = nombre(champ(bat, "ibat"), 0) <= 150 ? "50" : "95";
    L.ajouter("Câblage batteries", "Câble de liaison batterie → jeu de barres (fourni ou " + liaison + " mm²)",
              2 * batteries, "pce", "+ et − de chaque batterie");
  }
}

void cablageAC(Liste& L, const Json& cables, const Materiel& m) {
  const Json& ac = champ(cables, "ac");
  const Json& ess = champ(cables, "ess");
  if (ac.is_object()) {
    const bool tri = booleen(champ(ac, "tri"), false);
    const int n = static_cast<int>(entier(champ(ac, "n"), 1));
    // 3G for single-phase or 5G for three-phase, with 10 % extra over each inverter's n runs.
    L.ajouter("Câblage AC", std::string("Câble ") + (tri ? "5G" : "3G") + nf0(nombre(champ(ac, "S"), 0)) + " mm²",
              1.1 * nombre(champ(ac, "L"), 0) * m.nOnd * n, "m", "onduleur → tableau");
    L.ajouter("Câblage AC", accessoire("coffac"), 1, "pce",
              m.nOnd > 1 ? "TGBT : " + std::to_string(m.nOnd) + " départs onduleurs + général " +
                               nf0(nombre(champ(ac, "calT"), 0)) + " A"
                         : std::string("protections de sortie"));
  }
  if (ess.is_object()) {
    L.ajouter("Câblage AC", "Câble 5G" + nf0(nombre(champ(ess, "S"), 0)) + " mm²",
              1.1 * nombre(champ(ess, "L"), 0) * nombre(champ(ess, "n"), 1) * nombre(champ(ess, "nc"), 1), "m",
              "armoire de stockage → TGBT");
  }
  if (ac.is_object() && booleen(champ(ac, "tgbt"), false)) {
    const bool tri = booleen(champ(ac, "tri"), false);
    // Counted per conductor: 4 for three-phase (three phases and neutral), 2 otherwise, times nT
    // runs. The PE is named but not counted.
    L.ajouter("Câblage AC", "Câble " + nf0(nombre(champ(ac, "ST"), 0)) + " mm²",
              1.1 * nombre(champ(ac, "LT"), 0) * (tri ? 4 : 2) * nombre(champ(ac, "nT"), 1), "m",
              std::string("TGBT → distribution (par phase et neutre") + (tri ? ", 4 conducteurs" : ", 2 conducteurs") +
                  " + PE)");
  }
}

void protectionsEtFusibles(Liste& L, const Json& protections, const Json& chaines) {
  for (const Json& p : protections) {
    const std::string nom(texte(element(p, 0)));
    const std::string caracteristique(texte(element(p, 2)));
    if (nom == "Parafoudre AC type 2") {
      // The earthing design replaces this line with its own; until it does, the mandatory item stays.
      L.ajouter("Terre", nom, nombre(element(p, 1), 0), "pce", caracteristique + " – à vérifier");
      continue;
    }
    L.ajouter("Protections", nom, nombre(element(p, 1), 0), "pce", caracteristique);
  }
  const Json& f = champ(chaines, "fusibles");
  const double in = nombre(champ(f, "In"), 0);
  // Added only when the strings result requires fuses and gives a rating; there are two per
  // string, one per pole. protections() lists fuses itself only when this block is absent, so the
  // two lines never both appear.
  if (booleen(champ(f, "requis"), false) && in > 0) {
    L.ajouter("Protections", "Fusibles de chaîne gPV " + nf0(in) + " A 1000 V DC + porte-fusibles (pôles + et −)",
              entier(champ(chaines, "nStr"), 0) * 2.0, "pce", "IEC 62548 : 3 chaînes ou plus en parallèle par MPPT");
  }
}

void terreEtPose(Liste& L, const Json& cables, int rangees, int nPan, bool avecCalepinage) {
  // Earth cable is 4 m per row plus 10 m. Rail terminals fall back to 2 when no panel was placed.
  L.ajouter("Terre", "Câble de terre vert-jaune 6 mm²", rangees * 4.0 + 10, "m", "liaison des masses par rangée");
  L.ajouter("Terre", accessoire("terre"), 15, "m", "vers la barrette de terre");
  L.ajouter("Terre", accessoire("piquet"), 1, "pce", "prise de terre");
  L.ajouter("Terre", accessoire("bornerail"), avecCalepinage ? rangees * 2.0 : 2.0, "pce", "2 par rangée");
  const double ltot = nombre(champ(champ(cables, "dc"), "Ltot"), 0);
  L.ajouter("Pose", accessoire("gaine") + " Ø25", ltot > 0 ? 1.1 * ltot : 20, "m", "protection des câbles DC");
  L.ajouter("Pose", accessoire("colliers"), std::max(1.0, std::ceil(nPan / 10.0)), "sachet", "anti-UV");
  L.ajouter("Pose", accessoire("etiq"), 1, "jeu", "signalisation photovoltaïque");
}

std::string nomCouverture(std::string_view c) {
  if (c == "bac") return "bac acier";
  if (c == "tuile") return "tuiles";
  if (c == "beton") return "dalle";
  return "tôle ondulée";
}

void structure(Liste& L, const Json& projet, const Json& calepinage, const Materiel& m) {
  const Json& info = champ(calepinage, "rangeesInfo");
  if (!info.is_array() || info.empty()) return;
  const Json& champP = champ(projet, "champ");
  const std::string_view pose = texte(champ(champP, "pose"));
  const bool toitSol = texte(champ(champ(projet, "batiment"), "toit")) == "sol";
  // Posts are used for ground, carport and post mounts, or a roof marked sol. Hooks are used for
  // roof mounts and also for carports, so a carport gets both; a tracker gets neither unless the
  // roof is sol.
  const bool poteaux = pose == "sol" || pose == "carport" || pose == "poteau" || toitSol;
  const bool crochets = (!toitSol && pose != "sol" && pose != "poteau" && pose != "suiveur" && pose != "triangle") ||
                        pose == "carport";
  const double lestKg = nombre(champ(champP, "lestKg"), 40);

  double rails = 0, pincesFin = 0, pincesMil = 0, nCrochets = 0, triangles = 0, lest = 0, nPoteaux = 0;
  std::map<double, int> longueurs;  // row length → rows
  for (const Json& r : info) {
    const double longueur = nombre(champ(r, "long"), 0);
    const int n = static_cast<int>(entier(champ(r, "n"), 0));
    // Each row gets 0.1 m of rail beyond its panels.
    const double l = longueur + 0.1;
    ++longueurs[longueur];
    // Each row has two rail lines. A row 8.2 m long with 5 panels gives l = 8.3 m and 2 bars per
    // line, so 4 bars. It also needs 4 end clamps and 8 mid clamps, ceil(8.3/1.2 + 1) × 2 = 16
    // hooks, and ceil(8.3/2.5 + 1) × 2 = 10 posts on a ground mount.
    rails += barresPourRangee(l).n * 2;
    pincesFin += 4;
    pincesMil += std::max(0, n - 1) * 2;
    if (crochets) nCrochets += std::ceil(l / 1.2 + 1) * 2;
    if (pose == "triangle") {
      // A triangle frame stands between panels and at both ends, each carrying lestKg of ballast
      // (40 kg when unset).
      triangles += n + 1;
      lest += (n + 1) * lestKg;
    }
    if (poteaux) nPoteaux += std::ceil(l / 2.5 + 1) * (pose == "carport" ? 1 : 2);
  }
  std::string detail = "barres de 4 200 mm, 2 lignes de rails par rangée : ";
  bool premier = true;
  for (const auto& [longueur, rangs] : longueurs) {
    const Barres b = barresPourRangee(longueur + 0.1);
    detail += (premier ? "" : " ; ") + std::to_string(rangs) + " rangée(s) de " + nf0(longueur) + " m → " +
              std::to_string(b.n) + " barres par ligne, la dernière coupée à " + nf0(b.derniere) + " mm";
    premier = false;
  }
  const int nRangs = static_cast<int>(info.size());
  const std::string cadre = "épaisseur de cadre " + nf0(nombre(champ(m.pan, "e"), 35)) + " mm";
  L.ajouter("Structure", accessoire("rail"), rails, "pce", detail);
  // Each line of k bars needs k − 1 splices, so a row's two lines need its bar count minus 2.
  L.ajouter("Structure", accessoire("eclisse"), rails - 2 * nRangs, "pce", "raccord des barres de rail");
  L.ajouter("Structure", accessoire("pinceFin"), pincesFin, "pce", cadre);
  L.ajouter("Structure", accessoire("pinceMil"), pincesMil, "pce", cadre);
  const std::string couverture = nomCouverture(texte(champ(champ(projet, "batiment"), "couverture")));
  L.ajouter("Structure", accessoire("crochet") + " " + couverture, nCrochets, "pce", "tous les 1,20 m maxi");
  L.ajouter("Structure", accessoire("visToit"), nCrochets * 2, "pce", "2 par crochet (" + couverture + ")");
  L.ajouter("Structure", accessoire("triangle") + " " + nf0(nombre(champ(champP, "incl"), 15)) + "°", triangles, "pce",
            "un de plus que de panneaux par rangée");
  L.ajouter("Structure", accessoire("lest"), lest, "kg", "à vérifier selon le vent du site");
  const Json& poses = champ(donnees::integrees(), "POSES");
  // Post height comes from the library's POSES entry for the mounting, using sol when none is set
  // and 0.8 m when absent.
  const double hauteur = nombre(champ(champ(poses, pose.empty() ? "sol" : pose), "hauteur"), 0.8);
  L.ajouter("Structure", accessoire("poteau"), nPoteaux, "pce", "hauteur " + nf0(hauteur) + " m");
  L.ajouter("Structure", accessoire("fondation"), nPoteaux, "pce", "40 × 40 × 60 cm");
}

}  // namespace

std::string accessoire(std::string_view cle) {
  return std::string(texte(champ(champ(donnees::integrees(), "ACCESSOIRES"), cle), cle));
}

double arrondirQuantite(double q, std::string_view u) {
  // q is first rounded at 1e-6 to absorb floating error, then rounded up. Metres and kilograms go
  // up to 0.1 (8.71 → 8.8, while 8.7 stays 8.7); other units go up to a whole number (10 × 1.1 →
  // 11, not 12).
  if (u == "m" || u == "kg") return std::ceil(js::round(q * 1e6) / 1e5) / 10;
  return std::ceil(js::round(q * 1e6) / 1e6);
}

Barres barresPourRangee(double longueur) {
  Barres b;
  // The 1e-9 stops an exact multiple from needing an extra bar: 8.4 m needs 2 bars, the last a
  // full 4200 mm. 8.3 m also needs 2, with the last cut to 4100 mm. A zero length still counts one
  // bar.
  b.n = std::max(1, static_cast<int>(std::ceil(longueur / BARRE - 1e-9)));
  b.derniere = js::round((longueur - (b.n - 1) * BARRE) * 1000);
  return b;
}

Json nomenclature(const Json& projet, const Json& chaines, const Json& cables, const Json& calepinage,
                  const Json& protections, const Materiel& m) {
  Liste L;
  const int nPan = nombrePanneaux(chaines, calepinage);
  const int rangees = nombreRangees(calepinage);
  const bool avecCalepinage = champ(calepinage, "panneaux").is_array() && !champ(calepinage, "panneaux").empty();
  equipements(L, m, nPan);
  cablageDC(L, chaines, cables, m, rangees);
  cablageBatteries(L, champ(cables, "bat"), m);
  cablageAC(L, cables, m);
  protectionsEtFusibles(L, protections, chaines);
  terreEtPose(L, cables, rangees, nPan, avecCalepinage);
  structure(L, projet, calepinage, m);
  return L.fin();
}

}  // namespace tessaro::cablage
