#include <gtest/gtest.h>

#include <string>

#include "appel/appel.h"
#include "cablage/cables.h"
#include "cablage/etape.h"
#include "cablage/longueurs.h"
#include "cablage/nomenclature.h"
#include "cablage/protections.h"
#include "cablage/sections.h"

namespace tessaro::cablage {
namespace {

// Conductor choice: capacity × parallel × 0.8 ≥ I and k·ρ·L·I/(S·n)/U × 100 ≤ max, parallel first.
TEST(SectionPour, PremiereSectionEtCablesEnParallele) {
  struct Cas {
    double i, duMax, l, u, k;
    double S;
    int n;
    double du;
  };
  const Cas cas[] = {
      // 400 A, 2 m, 48 V, 1 %: one 240 mm² carries 356 A after the 0.8 factor → 2 × 95 mm², 0.40 %.
      {400, 1, 2, 48, K_MONO, 95, 2, 2 * 0.023 * 2 * 400 / 190.0 / 48 * 100},
      // 10 A over 10 m at 230 V: 2.5 mm² (20.8 A, 0.80 %).
      {10, 3, 10, 230, K_MONO, 2.5, 1, 0.8},
      // The drop decides: 32 A, 30 m, 230 V, 2 % → 6 mm² gives 3.2 %, 10 mm² 1.92 %.
      {32, 2, 30, 230, K_MONO, 10, 1, 2 * 0.023 * 30 * 32 / 10.0 / 230 * 100},
      // Three-phase factor 1.732.
      {63, 2, 50, 400, K_TRI, 16, 1, 1.732 * 0.023 * 50 * 63 / 16.0 / 400 * 100},
      // Beyond 8 × 240 mm²: 240 mm² with ceil(5000 ÷ 356) = 15 cables.
      {5000, 1, 1, 400, K_MONO, 240, 15, 2 * 0.023 * 1 * 5000 / (240.0 * 15) / 400 * 100},
  };
  for (const Cas& c : cas) {
    const Conducteur r = sectionPour(c.i, c.duMax, c.l, c.u, c.k);
    EXPECT_EQ(r.S, c.S) << c.i << " A";
    EXPECT_EQ(r.n, c.n) << c.i << " A";
    EXPECT_NEAR(r.du, c.du, 1e-9) << c.i << " A";
  }
  EXPECT_EQ(texteCable({95, 2, 0}), "2 × 95 mm²");
  EXPECT_EQ(texteCable({2.5, 1, 0}, "3G"), "3G2,5 mm²");
}

TEST(Calibre, PremierCalibreAuMoins) {
  const std::pair<double, double> cas[] = {{0, 6}, {6, 6}, {6.01, 10}, {174.6, 200}, {4000, 4000}, {9999, 4000}};
  for (const auto& [x, attendu] : cas) EXPECT_EQ(calibre(x), attendu) << x;
}

TEST(Appels, AcceptationsDesSectionsEtDesFusibles) {
  EXPECT_EQ(appelJson("TSDim.sectionPour", "[400, 1, 2, 48]")["texte"], "2 × 95 mm²");
  const std::string module = R"j({"isc": 14, "voc": 49.9, "vmp": 41, "imp": 13, "p": 600, "fusible": )j";
  const Json ok = appelJson("TSDimB.fusibles", "[3, " + module + "25}]");
  EXPECT_EQ(ok["In"], 25);
  const Json aucun = appelJson("TSDimB.fusibles", "[3, " + module + "20}]");
  EXPECT_EQ(aucun["texte"], "Aucun calibre normalisé entre 21,0 et 20,0 A : vérifiez le fusible série maxi du module.");
  const Json deux = appelJson("TSDimB.fusibles", "[2, " + module + "25}]");
  EXPECT_EQ(deux["texte"], "Pas de fusible de chaîne (moins de 3 chaînes en parallèle).");
}

// A 40 m string run with Isc 14 A at a 700 V string: 2 × 0.023 × 40 × 14 ÷ 4 ÷ 700 × 100 = 0.92 %.
TEST(Appels, ChuteDUneChaineDe40m) {
  const Json c = appelJson("TSDim.cables", R"j([{"cablage": {"longueurAuto": false, "longueurDC": 40}},
      {"ns": 17, "nStr": 1, "vmp": 700, "voc": 850, "isc": 14, "parMppt": 1, "mppt": {"n": 1}}, null,
      {"pan": {"isc": 14, "voc": 50, "vmp": 41.2}}])j");
  EXPECT_EQ(c["dc"]["S"], 4);
  EXPECT_NEAR(c["dc"]["du"].get<double>(), 0.92, 1e-12);
  EXPECT_EQ(c["lignes"][0], Json::parse(R"j(["Chaînes PV → coffret DC", "1 × 2 câbles 4 mm² (rouge +, noir −)",
                                            "40 m", "0,92 %", "ok"])j"));
}

Json panneau() { return {{"fab", "Fab"}, {"mod", "P450"}, {"isc", 14}, {"voc", 50}, {"vmp", 41}, {"L", 2094}, {"l", 1038}, {"e", 35}, {"kg", 24}}; }

Json chaines(int nStr, int parMppt, int trackers) {
  return {{"ns", 10}, {"nStr", nStr}, {"nPan", 10 * nStr}, {"parMppt", parMppt}, {"mppt", {{"n", trackers}}},
          {"vmp", 410}, {"voc", 540}, {"isc", 14 * parMppt}};
}

// A string section that no table entry keeps within 1.5 % is flagged, not silently taken.
TEST(Cables, ChaineTropLongueDonneUneAlerteNommantLeCircuit) {
  Materiel m;
  m.pan = panneau();
  const Json P = {{"cablage", {{"longueurAuto", false}, {"longueurDC", 3000}}}};
  const Json c = cables(P, chaines(1, 1, 1), nullptr, m);
  ASSERT_EQ(c["alertes"].size(), 1u);
  EXPECT_EQ(c["alertes"][0]["niveau"], "orange");
  EXPECT_EQ(c["alertes"][0]["txt"].get<std::string>().rfind("Chaînes PV → coffret DC : aucune section", 0), 0u);
  EXPECT_EQ(c["lignes"][0][4], "trop long");
  Json R = {{"chaines", chaines(1, 1, 1)}, {"pan", panneau()}, {"notes", Json::array()}};
  etapeCablage(P, R);
  EXPECT_EQ(R["notes"], Json::array({c["alertes"][0]["txt"]}));
}

TEST(Longueurs, CheminsLeLongDuCalepinage) {
  // Panels on a roof at 3 m: paths 0, 1, 2, 3 m from the corner (smallest x, largest z, lowest y).
  const Json calepinage = {{"panneaux", Json::array({{{"centre", {0, 3, 0}}}, {{"centre", {1, 3, 0}}},
                                                     {{"centre", {0, 3, -2}}}, {{"centre", {1, 3.5, -2}}}})}};
  const Json P = {{"batiment", {{"h", 3}}}};
  const Longueurs l = longueurs(P, {{"ns", 2}, {"nStr", 3}}, calepinage, 3, 5);
  EXPECT_EQ(l.distPV, 6);  // ceil(3 + 3)
  // (0 + 1)/2 + 6 + 2 = 8.5; (2 + 3.5)/2 + 8 = 10.75 → 11; the third string lies beyond the layout.
  EXPECT_EQ(l.chaines, (std::vector<double>{8.5, 11, 11}));
  EXPECT_EQ(l.dc, 11);
  EXPECT_EQ(l.dcTot, 30.5);
  EXPECT_DOUBLE_EQ(l.bat, 2.1);  // 1.5 + 0.6 × (ceil(5 / 4) − 1)
  EXPECT_DOUBLE_EQ(l.ac, 9.8);   // 8 + 1 + 0.8 × 2 / 2
  const Longueurs sol = longueurs({{"champ", {{"pose", "carport"}}}}, {{"ns", 2}, {"nStr", 1}}, nullptr, 1, 1);
  EXPECT_TRUE(sol.sol);
  EXPECT_EQ(sol.dc, 13);  // 5 m on the ground + 8 m without layout
}

TEST(Cables, LongueursSaisiesParDefaut) {
  Materiel m;
  m.pan = panneau();
  m.ond = {{"pac", 5000}, {"ubat", 48}, {"idech", 100}, {"ph", 1}};
  m.bat = {{"u", 51.2}, {"idech", 100}};
  m.nOnd = 2;
  const Json c = cables({{"cablage", {{"longueurAuto", false}}}}, chaines(2, 1, 2), nullptr, m);
  EXPECT_EQ(c["dc"]["L"], 20);
  EXPECT_EQ(c["bat"]["L"], 2);
  EXPECT_EQ(c["ac"]["L"], 10);
  EXPECT_EQ(c["ac"]["LT"], 15);
}

// 5 kW 48 V hybrid, 2 battery strings: Ib = max(120, 100, 5000 ÷ 43.2) × 1.25 = 150 A → fuse 160 A;
// battery 100 A → 125 A fuse per string; busbar ceil(150 ÷ 2 ÷ 50) × 50 = 100 mm².
// AC: 5500 W ÷ 230 V = 23.9 A → 1.1 × → 32 A with a 30 mA RCD of 40 A.
TEST(Cables, BatterieBasseTensionEtSortieMonophasee) {
  Materiel m;
  m.pan = panneau();
  m.ond = {{"kind", "hybride"}, {"pac", 5000}, {"pacMax", 5500}, {"ubat", 48}, {"idech", 120}, {"ich", 100}, {"ph", 1}};
  m.bat = {{"u", 51.2}, {"idech", 100}, {"ich", 100}};
  m.nbP = 2;
  const Json P = {{"systeme", "hybride"}};
  const Json c = cables(P, chaines(2, 1, 2), nullptr, m);
  EXPECT_EQ(c["bat"]["I"], 150);
  EXPECT_EQ(c["bat"]["fusible"], 160);
  EXPECT_EQ(c["bat"]["fusBat"], 125);
  EXPECT_EQ(c["bat"]["barre"], 100);
  EXPECT_EQ(c["lignes"][2], Json::parse(R"j(["Batteries → jeu de barres DC",
      "2 départ(s) de 100 A, un fusible 125 A par batterie ou chaîne", "", "", "jeu de barres cuivre ≥ 100 mm² pour 150 A"])j"));
  EXPECT_EQ(c["ac"]["calibre"], 32);
  EXPECT_EQ(c["lignes"][3][4], "disjoncteur 32 A 2P + différentiel 30 mA");

  const Json p = protections(P, chaines(2, 1, 2), c, m);
  const auto rangee = [&](std::string_view nom) {
    for (const Json& r : p)
      if (r[0] == nom) return r;
    return Json();
  };
  EXPECT_EQ(rangee("Interrupteur différentiel 30 mA"),
            Json::parse(R"j(["Interrupteur différentiel 30 mA", 1, "40 A 2P, type A (type B si l'onduleur le demande)"])j"));
  EXPECT_EQ(rangee("Fusible par batterie ou chaîne de batteries + porte-fusible")[1], 2);
  EXPECT_EQ(rangee("Inverseur de source (ATS) SNEL / groupe")[2],
            "calibre ≥ 40 A 2P, verrouillage mécanique et électrique");
  EXPECT_EQ(rangee("Interrupteur-sectionneur DC"), Json::parse(R"j(["Interrupteur-sectionneur DC", 2, "600 V DC, ≥ 18 A"])j"));
  EXPECT_EQ(rangee("Parafoudre AC type 2")[2], "2P 230 V");
}

// Two 100 kW three-phase grid inverters: Iac = 110 kW ÷ 692.8 V = 158.8 A → 200 A each; total 317.5 A →
// main breaker 400 A; RCMU built into the inverter; DC devices built in.
TEST(Cables, OnduleursReseauTriphases) {
  Materiel m;
  m.pan = panneau();
  m.ond = {{"kind", "reseau"}, {"pac", 100000}, {"pacMax", 110000}, {"ph", 3}, {"sectDC", true}, {"spdDC", true}};
  m.nOnd = 2;
  const Json c = cables(Json::object(), chaines(20, 2, 20), nullptr, m);
  EXPECT_EQ(c["ac"]["calibre"], 200);
  EXPECT_EQ(c["ac"]["calT"], 400);
  EXPECT_TRUE(champ(c, "bat").is_null());
  // A site that draws more than the plant gives: the main breaker and the busbar carry the load
  // (300 kW × 1.25 ÷ 692.8 V = 541 A, × 1.1 → 630 A).
  const Json usine = {{"besoins", Json::array({{{"w", 300000}, {"h", 5}, {"qte", 1}}})}};
  const Json cu = cables(usine, chaines(20, 2, 20), nullptr, m);
  EXPECT_EQ(cu["ac"]["calT"], 630);
  EXPECT_EQ(cu["ac"]["barre"], 630);
  const Json p = protections(Json::object(), chaines(20, 2, 20), c, m);
  std::vector<std::string> noms;
  for (const Json& r : p) noms.push_back(r[0].get<std::string>());
  EXPECT_EQ(noms, (std::vector<std::string>{"Sectionneurs DC", "Parafoudres DC", "Disjoncteur AC sortie onduleur",
                                            "Protection différentielle de la sortie onduleur",
                                            "Disjoncteur général du TGBT", "Jeu de barres AC du TGBT",
                                            "Parafoudre AC type 2"}));
  EXPECT_EQ(p[5][2], "4 barres (L1 L2 L3 N) ≥ 400 A + barre de terre");
}

// Storage on the AC side: a 108 kW cabinet (155.9 A) with a grid inverter → 1.1 × 155.9 = 171.5 A →
// 200 A per cabinet; the main breaker follows the site's load (10 kW × 1.25 ÷ 692.8 V = 18.0 A, × 1.1 → 20 A) while
// the busbar keeps the sources' rating. A high-voltage cabinet of 400 V behind a 25 A battery input gets
// a 32 A fuse-switch rated 500 V.
TEST(Cables, ArmoiresDeStockage) {
  Materiel m;
  m.ond = {{"kind", "reseau"}, {"pac", 100000}, {"ph", 3}};
  m.bat = {{"armoire", true}, {"hv", true}, {"u", 768}, {"pcs", {{"pac", 108000}, {"iac", 155.9}}}};
  m.nbP = 2;
  const Json P = {{"besoins", Json::array({{{"w", 10000}, {"h", 5}}})}};
  const Json c = cables(P, nullptr, nullptr, m);
  EXPECT_EQ(c["ess"]["calibre"], 200);
  EXPECT_EQ(c["ess"]["n"], 2);
  // The main breaker passes what the plant exports, not only the site's 10 kW load.
  const double sources = 100000 / (400 * 1.732) + 2 * 1.1 * 155.9;
  EXPECT_EQ(c["ac"]["calT"], calibre(1.1 * sources));
  EXPECT_EQ(c["ac"]["barre"], calibre(1.1 * sources));
  EXPECT_EQ(c["lignes"][0][4], "disjoncteur 200 A 4P par armoire");
  const Json p = protections(P, nullptr, c, m);
  EXPECT_EQ(p[p.size() - 2], Json::parse(R"j(["Disjoncteur départ armoire ESS (PCS) 4P", 2, "200 A"])j"));

  Materiel hv;
  hv.ond = {{"kind", "hybride"}, {"ubat", "HV"}, {"hv", true}, {"idech", 25}, {"pac", 10000}, {"ph", 3}};
  hv.bat = {{"u", 400}, {"hv", true}};
  const Json h = cables(Json::object(), nullptr, nullptr, hv);
  EXPECT_EQ(h["bat"]["fusible"], 32);
  EXPECT_EQ(h["lignes"][0][4], "sectionneur-fusible DC 32 A 500 V par armoire");
}

// An inverter group of the sizing (R.ond with its single unit) counts its units.
TEST(Etape, GroupeDOnduleurs) {
  const Json R = {{"ond", {{"pac", 7200}, {"nUnites", 2}, {"unite", {{"pac", 3600}, {"ph", 1}}}}}};
  const Materiel m = lireMateriel(Json::object(), R);
  EXPECT_EQ(m.nOnd, 2);
  EXPECT_EQ(m.ond["pac"], 3600);
  const Json c = cables(Json::object(), nullptr, nullptr, m);
  EXPECT_EQ(c["ac"]["calibre"], 20);  // 3600 ÷ 230 × 1.1 = 17.2 A per unit
  EXPECT_EQ(c["lignes"][0][0], "Onduleur → tableau (× 2)");
}

TEST(Nomenclature, ArrondisEtBarresDeRail) {
  const std::tuple<double, std::string_view, double> cas[] = {
      {6.6, "paire", 7}, {3, "pce", 3}, {21.01, "m", 21.1}, {21.0, "m", 21}, {40.04, "kg", 40.1}, {0, "pce", 0}};
  for (const auto& [q, u, attendu] : cas) EXPECT_DOUBLE_EQ(arrondirQuantite(q, u), attendu) << q << " " << u;
  const Barres b = barresPourRangee(9.1);  // a 9.0 m row with its margin
  EXPECT_EQ(b.n, 3);
  EXPECT_EQ(b.derniere, 700);
}

// Three strings per tracker: the B6 fuses come once, from the strings result, not from the protections.
TEST(Nomenclature, FusiblesDeChaineUneSeuleFoisEtLignesDuCalepinage) {
  Materiel m;
  m.pan = panneau();
  m.ond = {{"fab", "F"}, {"mod", "O"}, {"kind", "reseau"}, {"pac", 20000}, {"ph", 3}};
  Json ch = chaines(3, 3, 1);
  ch["fusibles"] = {{"requis", true}, {"In", 25}};
  const Json calepinage = {{"panneaux", Json::array()}, {"rangees", 2},
                           {"rangeesInfo", Json::array({{{"long", 9}, {"n", 8}}, {{"long", 9}, {"n", 8}}})}};
  const Json P = {{"champ", {{"pose", "surimpose"}}}, {"batiment", {{"couverture", "bac"}}}};
  const Json c = cables(P, ch, calepinage, m);
  const Json p = protections(P, ch, c, m);
  const Json n = nomenclature(P, ch, c, calepinage, p, m);
  const auto ligne = [&](std::string_view nom) {
    for (const Json& l : n)
      if (l["nom"] == nom) return l;
    return Json();
  };
  int fusibles = 0;
  for (const Json& l : n) fusibles += l["nom"].get<std::string>().find("gPV") != std::string::npos;
  EXPECT_EQ(fusibles, 1);
  EXPECT_EQ(ligne("Fusibles de chaîne gPV 25 A 1000 V DC + porte-fusibles (pôles + et −)")["q"], 6);
  EXPECT_EQ(ligne("Fab P450")["q"], 30);
  EXPECT_EQ(ligne("Paire de connecteurs MC4 (mâle + femelle)")["q"], 7);
  // The AC surge protector waits in the earthing lines for the earthing design, marked to check.
  EXPECT_EQ(ligne("Parafoudre AC type 2")["cat"], "Terre");
  EXPECT_EQ(ligne("Parafoudre AC type 2")["dim"], "4P 400 V – à vérifier");
  EXPECT_EQ(ligne("Rail de montage aluminium")["q"], 12);  // 2 rows × 3 bars × 2 lines
  EXPECT_EQ(ligne("Rail de montage aluminium")["dim"],
            "barres de 4 200 mm, 2 lignes de rails par rangée : 2 rangée(s) de 9 m → 3 barres par ligne, la dernière "
            "coupée à 700 mm");
  EXPECT_EQ(ligne("Éclisse de raccord de rail")["q"], 8);
  EXPECT_EQ(ligne("Crochet de toiture bac acier")["q"], 36);  // ceil(9.1 ÷ 1.2 + 1) × 2 per row
  EXPECT_EQ(ligne("Pince intermédiaire")["q"], 28);
  for (const Json& l : n) EXPECT_GT(l["q"].get<double>(), 0) << l["nom"];
}

// The built-in catalogue: the example villa's equipment found by id in the libraries.
TEST(Etape, MaterielDuCatalogueIntegre) {
  const Json P = {{"systeme", "hybride"},
                  {"materiel", {{"panneau", "nv-f443"}, {"onduleur", "co-3-6k-lp1"}, {"batterie", "co-seg51"},
                                {"nOnd", 1}, {"nbS", 1}, {"nbP", 2}}}};
  Json R = {{"chaines", {{"ns", 7}, {"nStr", 2}, {"nPan", 14}, {"parMppt", 1}, {"mppt", {{"n", 2}}},
                         {"vmp", 289.1}, {"voc", 355.8}, {"isc", 11.6}}}};
  etapeCablage(P, R);
  ASSERT_TRUE(R["nomenclature"].is_array());
  EXPECT_EQ(R["nomenclature"][0]["cat"], "Panneaux");
  EXPECT_EQ(R["nomenclature"][0]["q"], 14);
  EXPECT_EQ(R["cables"]["bat"]["hv"], false);
  EXPECT_EQ(R["cables"]["dc"]["S"], 4);
  const Json encore = [&] {
    Json R2 = {{"chaines", R["chaines"]}};
    etapeCablage(P, R2);
    return R2;
  }();
  EXPECT_EQ(encore["nomenclature"], R["nomenclature"]);
}

}  // namespace
}  // namespace tessaro::cablage
