#include "elec/elec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "appel/appel.h"

namespace tessaro::elec {
namespace {

// Temperature and grouping factors of IEC 60364-5-52 (tables B.52.14, B.52.15, B.52.17, B.52.20),
// interpolated linearly between the tabulated temperatures and clamped at the ends.
TEST(Capacite, FacteursInterpolesEtBornes) {
  EXPECT_DOUBLE_EQ(facteurTemperature(false, 'C', 37.5), 0.935);
  EXPECT_DOUBLE_EQ(facteurTemperature(false, 'C', 0), 1.15);
  EXPECT_DOUBLE_EQ(facteurTemperature(false, 'C', 90), 0.58);
  EXPECT_DOUBLE_EQ(facteurTemperature(true, 'B', 42.5), 0.83);
  EXPECT_DOUBLE_EQ(facteurTemperature(false, 'D', 25), 0.96);  // ground table, insulation ignored
  EXPECT_DOUBLE_EQ(facteurGroupement('C', 6), 0.57);
  EXPECT_DOUBLE_EQ(facteurGroupement('C', 15), 0.45);
  EXPECT_DOUBLE_EQ(facteurGroupement('E', 12), 0.73);
  EXPECT_DOUBLE_EQ(facteurGroupement('F', 0), 1);
}

TEST(Capacite, PvcMethodeEnterreeEtSectionNonNormalisee) {
  Reglages r;
  r.pvc = true;
  const Capacite c = capacite(2.5, r, 'C', 1, 30);
  EXPECT_DOUBLE_EQ(c.iz0, 33 * 0.84);
  EXPECT_DOUBLE_EQ(c.kt, 1);
  r.pvc = false;
  r.tSol = 30;
  const Capacite d = capacite(20, r, 'D', 2, 60);  // 20 mm² reads the 25 mm² row; air ignored
  EXPECT_DOUBLE_EQ(d.iz0, 101);
  EXPECT_DOUBLE_EQ(d.kt, 0.93);
  EXPECT_DOUBLE_EQ(d.iz, 101 * 0.93 * 0.8);
}

// ΔU = b (ρ L cos φ / S + λ L sin φ) I / U, hand-computed.
TEST(Chute, CourantContinuEtTriphase) {
  // 2 × 0.0225 × 20 / 4 × 8 / 90 = 2 %
  EXPECT_NEAR(chuteTension(8, 20, 4, 90, 2, 1), 2.0, 1e-12);
  // √3 × (0.0225 × 0.9 / 35 + 0.08e-3 × 0.43589) × 150 × 100 / 400 × 100 = 3.98443 %
  EXPECT_NEAR(chuteTension(100, 150, 35, 400, std::sqrt(3.0), 0.9), 3.98443, 1e-5);
  EXPECT_EQ(chuteTension(10, 10, 0, 230, 2, 1), 0);
}

TEST(ConducteurProtection, TableEtContrainteThermique) {
  const std::vector<std::pair<double, double>> cas = {{2.5, 2.5}, {16, 16},  {25, 16},  {35, 16},
                                                      {50, 25},   {70, 35},  {120, 70}, {300, 150}};
  for (const auto& [s, pe] : cas) EXPECT_EQ(sectionPE(s), pe) << s;
  // √(10 000² × 0.1) / 143 = 22.11 mm²; PVC k = 115 → 27.498 mm²
  EXPECT_NEAR(sectionPEThermique(10000, false), 22.1139, 1e-4);
  EXPECT_NEAR(sectionPEThermique(10000, true), 27.4981, 1e-4);
}

Circuit chainesDc() {
  Circuit c;
  c.id = "dc";
  c.nom = "Chaînes PV → onduleur (DC)";
  c.ib = 1.25 * 10.25;
  c.in = 13;
  c.u = 186;
  c.dc = true;
  c.l = 5;
  c.s0 = 1.5;
  c.groupes = 6;
  c.tAir = 50;
  c.limite = 1;
  c.limiteMax = 3;
  return c;
}

// Six strings of Isc 10.25 A at 50 °C: 1.5 mm² carries 24 × 0.82 × 0.57 = 11.2 A < 13 A,
// 2.5 mm² carries 33 × 0.82 × 0.57 = 15.4 A.
TEST(Circuit, ChainesDcPorteesA2v5ParLeCourantAdmissible) {
  std::vector<Alerte> alertes;
  const Ligne l = verifierCircuit(chainesDc(), Reglages{}, alertes);
  EXPECT_EQ(l.s, 2.5);
  EXPECT_TRUE(l.augmente);
  EXPECT_NEAR(l.iz, 15.4242, 1e-4);
  ASSERT_EQ(alertes.size(), 1u);
  EXPECT_EQ(alertes[0].niveau, "orange");
  EXPECT_EQ(alertes[0].txt,
            "Chaînes PV → onduleur (DC) : section portée de 1,5 à 2,5 mm² (courant admissible, mode de pose C, "
            "50 °C, 6 circuit(s) groupé(s)).");
}

TEST(Circuit, ChuteDcEntreConseilleEtMaximumAlerteSansAugmenter) {
  Circuit c = chainesDc();
  c.ib = 8;
  c.in = 10;
  c.u = 90;
  c.l = 20;
  c.s0 = 4;
  c.groupes = 1;
  std::vector<Alerte> alertes;
  const Ligne l = verifierCircuit(c, Reglages{}, alertes);
  EXPECT_EQ(l.s, 4);
  EXPECT_FALSE(l.augmente);
  ASSERT_EQ(alertes.size(), 1u);
  EXPECT_EQ(alertes[0].niveau, "orange");
  EXPECT_EQ(alertes[0].txt, "Chaînes PV → onduleur (DC) : chute de tension 2,00 % (conseillé ≤ 1 %).");
}

// Three-phase feeder on a public supply (5 % advised and maximum), 100 A at 400 V, 35 mm² at 35 °C.
TEST(Circuit, ChuteAcAugmenteLaSectionPuisRougeA300) {
  Circuit c;
  c.nom = "Onduleur → tableau AC";
  c.ib = 100;
  c.in = 100;
  c.triphase = true;
  c.s0 = 35;
  c.tAir = 35;
  struct Cas {
    double l, ib, in, section;
    std::vector<std::string> niveaux;
  };
  // 150 m: 3.98 %, kept. 200 m: 5.31 % at 35 → 3.81 % at 50 mm². 300 m at 600 A: capacity already
  // needs 300 mm² (599 × 0.96 = 575 A < 630 A), where the drop is still 7.98 %.
  const std::vector<Cas> cas = {
      {150, 100, 100, 35, {}}, {200, 100, 100, 50, {"orange"}}, {300, 600, 630, 300, {"orange", "rouge"}}};
  for (const Cas& k : cas) {
    c.l = k.l;
    c.ib = k.ib;
    c.in = k.in;
    std::vector<Alerte> alertes;
    const Ligne l = verifierCircuit(c, Reglages{}, alertes);
    EXPECT_EQ(l.s, k.section) << k.l;
    ASSERT_EQ(alertes.size(), k.niveaux.size()) << k.l;
    for (std::size_t i = 0; i < alertes.size(); ++i) EXPECT_EQ(alertes[i].niveau, k.niveaux[i]) << k.l;
  }
  std::vector<Alerte> alertes;
  c.l = 200, c.ib = 100, c.in = 100;
  verifierCircuit(c, Reglages{}, alertes);
  EXPECT_EQ(alertes[0].txt, "Onduleur → tableau AC : section portée de 35 à 50 mm² (chute de tension, mode de "
                            "pose C, 35 °C, 1 circuit(s) groupé(s)).");
  alertes.clear();
  c.l = 300, c.ib = 600, c.in = 630;
  verifierCircuit(c, Reglages{}, alertes);
  EXPECT_EQ(alertes[1].txt, "Onduleur → tableau AC : chute de tension 7,98 % (conseillé ≤ 5 %).");
}

// Vertical rod (Dwight): 100 / (2π × 2) × (ln(8 × 2 / 0.016) − 1) = 47.012 Ω, the earthing module's
// figure; 6 rods give 47.012 / (6 × 0.75) = 10.45 Ω, 7 rods 47.012 / (7 × 0.7) = 9.59 Ω ≤ 10 → n = 7.
TEST(Terre, PiquetsJusquaLaCible) {
  const Terre t = terre(Reglages{});
  EXPECT_NEAR(t.r1, 47.0124, 1e-4);
  EXPECT_EQ(t.n, 7);
  EXPECT_NEAR(t.rN, 47.0124 / 4.9, 1e-4);
  EXPECT_TRUE(t.ok);
  EXPECT_NEAR(t.ddrMax, 50 / 0.3, 1e-9);
  Reglages rocher;
  rocher.rhoSol = 3000;  // 20 rods cannot reach 10 Ω
  const Terre r = terre(rocher);
  EXPECT_EQ(r.n, 20);
  EXPECT_FALSE(r.ok);
}

TEST(Reglages, DefautsDuProjet) {
  const Reglages d = lireReglages(analyserJson(R"({"systeme":"centrale","elec":{"transfoKva":630,"pose":"Z"}})"));
  EXPECT_TRUE(d.postePrive);
  EXPECT_EQ(d.ukr, 4);
  EXPECT_EQ(d.pose, 'C');
  const Reglages g = lireReglages(analyserJson(R"({"elec":{"transfoKva":800,"isolant":"PVC","ng":30}})"));
  EXPECT_FALSE(g.postePrive);
  EXPECT_EQ(g.ukr, 6);
  EXPECT_TRUE(g.pvc);
  EXPECT_EQ(g.ng, 30);
}

// The flash density of the site: entered in the earthing settings, else the country table (project's
// country, else the site's, else the RD Congo), else by latitude for a country the table does not list.
TEST(Reglages, DensiteDeFoudroiementDuPays) {
  struct Cas {
    const char* projet;
    double ng;
  };
  const Cas cas[] = {
      {R"({"site":{"pays":"FR","lat":48.85}})", 1.5},
      {R"({"site":{"pays":"ML","lat":12.6}})", 2},
      {R"({"pays":"BF","site":{"pays":"FR","lat":12.4}})", 3},   // the project's country first
      {R"({"site":{"lat":-4.3}})", 10},                          // no country: the RD Congo
      {R"({"site":{"pays":"BR","lat":-8}})", 10},                // unlisted, within 15° of the equator
      {R"({"site":{"pays":"DE","lat":52.5}})", 3},               // unlisted, farther
      {R"({"site":{"pays":"FR","lat":48.85},"terre":{"Ng":4.5}})", 4.5},  // entered for the earthing
      {R"({"site":{"pays":"FR"},"terre":{"Ng":""},"elec":{"ng":7}})", 7},  // the electrical setting wins
  };
  for (const Cas& c : cas) EXPECT_EQ(lireReglages(analyserJson(c.projet)).ng, c.ng) << c.projet;
}

TEST(Appels, EntreesTSElec) {
  const Json iz = appelJson("TSElec.iz", R"([2.5, {"tAmb": 50}, "C", 6])");
  EXPECT_NEAR(nombre(champ(iz, "iz"), 0), 15.4242, 1e-4);
  EXPECT_EQ(appelJson("TSElec.pe", "[50]"), Json(25.0));
  EXPECT_EQ(appelJson("TSElec.SECT", "[]").size(), 16u);
  const Json t = appelJson("TSElec.terre", "[{}]");
  EXPECT_EQ(entier(champ(t, "n"), 0), 7);
  const Json c = appelJson(
      "TSElec.circuit",
      R"([{"nom":"x","ib":12.8125,"In":13,"U":186,"dc":true,"L":5,"S":1.5,"groupes":6,"tAir":50,"limite":1,"limiteMax":3}])");
  EXPECT_EQ(nombre(champ(champ(c, "ligne"), "S"), 0), 2.5);
  EXPECT_EQ(champ(c, "alertes").size(), 1u);
  const Json k = appelJson("TSElec.courtCircuit",
                           R"([{"L":20,"S":16,"pe":16,"In":63}, {"onduleurs":{"pac":50000,"unites":2}}])");
  EXPECT_EQ(entier(champ(k, "ik1"), -1), 0);
  EXPECT_EQ(texte(champ(element(champ(k, "alertes"), 0), "niveau")), "orange");
  EXPECT_EQ(champ(element(champ(k, "sources"), 0), "z"), Json());
  const Json l = appelJson("TSElec.local", R"([{"pac":50000,"onduleurs":2,"chimie":"AGM","chaines":2}])");
  EXPECT_EQ(entier(champ(l, "ouvertures"), 0), 14);
  EXPECT_EQ(nombre(champ(appelJson("TSElec.parafoudres", "[20, 45]"), "ucpvStd"), 0), 1200);
}

}  // namespace
}  // namespace tessaro::elec
