// Needs, sun hours, target array power, battery voltage, room derating, tender values and the storage
// balance, against hand calculations of the published formulas.

#include "dim/besoins.h"

#include <gtest/gtest.h>

#include "appel/appel.h"
#include "dim/proposition.h"
#include "dim/stockage.h"

namespace tessaro::dim {
namespace {

Json lignes(int n) {
  Json l = Json::array();
  for (int i = 0; i < n; ++i) l.push_back({{"qte", 1}, {"w", 100}, {"h", 1}});
  return l;
}

TEST(Besoins, EnergiesPuissancesEtPic) {
  const Json r = appelJson("TSDim.besoins", R"([{"besoins":[{"qte":2,"w":100,"h":5},
                                                {"qte":1,"w":150,"h":10,"pic":5,"prio":false,"dc":true}]}])");
  EXPECT_EQ(r["Ejour"], 2500);
  EXPECT_EQ(r["Enuit"], 1250);  // night share 0.5 by default
  EXPECT_EQ(r["Pmax"], 350);
  EXPECT_EQ(r["simult"], 1);
  EXPECT_EQ(r["pic"], 950);  // 350 + 150 × (5 − 1)
  EXPECT_EQ(r["Edc"], 1500);
  EXPECT_EQ(r["Eprio"], 1000);
  EXPECT_EQ(r["Pprio"], 200);
}

TEST(Besoins, SimultaneiteSelonLeNombreDeLignes) {
  const struct {
    int lignes;
    double simult;
  } cas[] = {{1, 1}, {3, 1}, {4, 0.8}, {6, 0.8}, {7, 0.7}, {20, 0.7}};
  for (const auto& c : cas) {
    const Besoins b = besoins(Json{{"besoins", lignes(c.lignes)}});
    EXPECT_DOUBLE_EQ(b.simult, c.simult) << c.lignes;
    EXPECT_DOUBLE_EQ(b.Psimult, 100 * c.lignes * c.simult) << c.lignes;
  }
  EXPECT_EQ(besoins(Json{{"besoins", "rien"}}).Ejour, 0);
}

TEST(Besoins, HeuresDeSoleilEtPuissanceCrete) {
  const HeuresSoleil defaut = psh(Json());
  EXPECT_EQ(defaut.min, 4.5);
  EXPECT_EQ(defaut.moy, 4.5);
  const HeuresSoleil h = psh(Json{{"ghi", {1.5, 2, 3, 4, 5, 5.5, 6, 5.5, 5, 4, 3, 3.5}}});
  EXPECT_DOUBLE_EQ(h.min, 1.5);
  EXPECT_DOUBLE_EQ(h.moy, 4);
  EXPECT_DOUBLE_EQ(h.max, 6);

  Besoins b;
  b.Ejour = 10000;
  const HeuresSoleil tempere{1.5, 4, 6}, tropical{4, 4.5, 5};
  const struct {
    const char* systeme;
    HeuresSoleil h;
    double kwc;
  } cas[] = {
      {"hybride", tempere, 10000 / (2.4 * 0.68) / 1000},   // H = max(1.5, 0.6 × 4) = 2.4 → 6.127 kWc
      {"reseau", tempere, 10000 * 0.6 / (4 * 0.8) / 1000},  // 1.875 kWc
      {"autonome", tempere, 10000 / (1.5 * 0.68) / 1000},   // off-grid sizes on H.min
      {"hybride", tropical, 10000 / (4 * 0.68) / 1000},     // H.min ≥ 0.6 × H.moy: H.min
      {"pompage", tempere, 10000 / (1.5 * 0.8) / 1000},     // no storage: PR 0.8
  };
  const Json bibliotheques = appelJson("TSData.bibliotheques", "[]");
  const Json& systemes = bibliotheques["SYSTEMES"];
  for (const auto& c : cas) {
    Json sys;
    for (const Json& s : systemes)
      if (s["id"] == c.systeme) sys = s;
    EXPECT_NEAR(kwcCible(sys, Json::object(), b, c.h), c.kwc, 1e-12) << c.systeme;
  }
  EXPECT_NEAR(kwcCible(Json{{"id", "hybride"}, {"batterie", true}}, Json::object(), b, tempere), 6.127, 5e-4);
  EXPECT_EQ(kwcCible(Json{{"id", "secours"}, {"batterie", true}}, Json::object(), b, tempere), 0);
}

TEST(Besoins, TensionDuBancSelonLaPuissanceOnduleur) {
  // The inverter power is the simultaneous power × 1.25: 960 W → 1200 W → 12 V; 961 W → 24 V.
  EXPECT_EQ(tensionBatterie(960 * 1.25), 12);
  EXPECT_EQ(tensionBatterie(961 * 1.25), 24);
  EXPECT_EQ(tensionBatterie(3000), 24);
  EXPECT_EQ(tensionBatterie(3001), 48);
}

TEST(Besoins, DeclassementSelonLaTemperatureDuLocal) {
  const struct {
    double t, k;
  } cas[] = {{10, 1}, {25, 1}, {30, 0.96}, {40, 0.90}, {45, 0.86}, {65, 0.69}, {70, 0.69}};
  for (const auto& c : cas) EXPECT_NEAR(derate(c.t), c.k, 1e-12) << c.t;
}

TEST(Besoins, ValeursDuCahierDesCharges) {
  const Json p = {{"cdc", "Puissance onduleur : 150\nPuissance crête = 250,5 kWc\nPuissance onduleur : 192\nStockage: beaucoup"}};
  EXPECT_EQ(cdcVal(p, CDC_ONDULEUR), 192);  // the last matching line wins
  EXPECT_EQ(cdcVal(p, CDC_CRETE), 250.5);
  EXPECT_FALSE(cdcVal(p, CDC_STOCKAGE).has_value());
  EXPECT_FALSE(cdcVal(Json::object(), CDC_AUTONOMIE).has_value());
  EXPECT_EQ(appelJson("TSDim.cdcVal", R"([{"cdc":"Autonomie : 2 jours"}, "autonomie"])"), 2);
}

TEST(Besoins, ChoixFiabiliteEtMarques) {
  const Json p = {{"materiel", {{"auto", true}, {"choix", {{"ond", "modele"}}}, {"marque", "Huawei"}, {"marque2", " "},
                                {"marqueBat", "Felicity"}}}};
  EXPECT_EQ(choix(p, "pan"), Choix::Auto);
  EXPECT_EQ(choix(p, "ond"), Choix::Modele);
  EXPECT_EQ(choix(Json::object(), "bat"), Choix::Manuel);
  EXPECT_EQ(marques(p, "pan"), std::vector<std::string>{"Huawei"});
  EXPECT_EQ(marques(p, "bat"), std::vector<std::string>{"Felicity"});
  EXPECT_TRUE(mqOk("HUAWEI Technologies", marques(p, "ond")));
  EXPECT_FALSE(mqOk("Cooli", marques(p, "ond")));
  EXPECT_TRUE(mqOk("Cooli", {}));
  EXPECT_EQ(fiable(Json{{"verifie", true}}), 0);
  EXPECT_EQ(fiable(Json{{"verifie", "partiel"}}), 1);
  EXPECT_EQ(fiable(Json{{"verifie", false}}), 2);
  EXPECT_EQ(fiable(Json::object()), 2);
}

TEST(Besoins, NombresDesNotes) {
  EXPECT_EQ(nf0(12.25), "12,3");
  EXPECT_EQ(nf0(12), "12");
  EXPECT_EQ(nf0(6.127), "6,1");
  EXPECT_EQ(nfx(21, 1), "21,0");
}

TEST(Stockage, BilanHybrideParJours) {
  // Hybrid, Ejour 10,000 Wh, Enuit 4,000 Wh, 1 day: E = max(4,000, 5,000) = 5,000 Wh; LFP 5.12 kWh, dod 90 %,
  // rend 95 % → η = 0.93 × 0.95; bank 1 × 3.
  const Json r = appelJson("TSDim.stockageBilan",
                           R"([{"systeme":"hybride","autonomie":1,"materiel":{"nbS":1,"nbP":3}},
                               {"B":{"Ejour":10000,"Enuit":4000},"bat":{"chimie":"LFP","kwh":5.12,"dod":90,"rend":95}}])");
  ASSERT_FALSE(estErreur(r)) << r.dump();
  EXPECT_EQ(r["Edem"], 5000);
  EXPECT_NEAR(nombre(r["Cmin"], 0), 5000 / (0.9 * 0.8835), 1e-9);  // ≈ 6,288 Wh
  EXPECT_NEAR(nombre(r["Cmin"], 0), 6288, 0.5);
  EXPECT_EQ(r["inst"], 15360);
  EXPECT_NEAR(nombre(r["marge"], 0), 144.3, 0.05);
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["dod"], 0.9);  // a fraction from here on
  EXPECT_EQ(r["srcE"], "max(énergie de nuit, 50 % du jour) × 1 j");
}

TEST(Stockage, BasesDeLEnergie) {
  Besoins b;
  b.Ejour = 10000;
  b.Enuit = 4000;
  b.Eprio = 6000;
  b.Psimult = 2000;
  const Json bat = {{"kwh", 5}, {"dod", 80}, {"rend", 80}, {"armoire", true}};
  const struct {
    Json projet;
    double edem;
    const char* src;
  } cas[] = {
      {{{"systeme", "autonome"}, {"autonomie", 2}}, 20000, "énergie journalière × 2 j"},
      {{{"systeme", "autonome"}, {"autonomie", 0.2}}, 5000, "énergie journalière × 0,5 j"},
      {{{"systeme", "secours"}}, 2000, "charges prioritaires pendant la coupure × 1 j"},  // 6,000 × 8/24
      {{{"systeme", "hybride"}, {"autonomieH", 3}}, 6000, "charge 2 kW × 3 h"},
      {{{"systeme", "hybride"}, {"autonomieH", 3}, {"msKw", 1.5}}, 4500, "charge 1,5 kW × 3 h"},
  };
  for (const auto& c : cas) {
    const Json r = stockageBilan(c.projet, b, bat, 4, 2);
    EXPECT_DOUBLE_EQ(nombre(r["Edem"], 0), c.edem) << c.src;
    EXPECT_EQ(r["srcE"], c.src);
    EXPECT_EQ(r["inst"], 10000);  // a cabinet counts once, not per series element
  }
  // Hypotheses entered in the project take precedence over the battery's.
  const DodEta de = dodEta(Json{{"msHyp", {{"dod", 70}, {"rend", 90}}}}, bat);
  EXPECT_DOUBLE_EQ(de.dod, 0.7);
  EXPECT_DOUBLE_EQ(de.eta, 0.9);
  EXPECT_TRUE(de.etaSaisi);
  EXPECT_DOUBLE_EQ(dodEta(Json{{"crit", {{"actif", true}, {"batDod", 60}}}}, bat).dod, 0.6);
}

}  // namespace
}  // namespace tessaro::dim
