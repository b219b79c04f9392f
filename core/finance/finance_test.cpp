// The economics: textbook values for the discounting, the annuity and the IRR, hand-derived yearly
// flows on flat prices, the replacement calendar, and the call-table entries.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "appel/appel.h"
#include "finance/finance.h"

namespace tessaro::finance {
namespace {

TEST(FinanceActualisation, VanEtTriDesManuels) {
  const std::vector<double> f{-1000, 500, 500, 500};
  // 500 × (1 − 1.1^−3) ÷ 0.1 = 1243.426 → NPV 243.426 at 10 %.
  EXPECT_NEAR(npv(f.data(), f.size(), 0.10), 243.426, 1e-3);
  EXPECT_NEAR(npv(f.data(), f.size(), 0), 500, 1e-12);
  // Rate at which 500 × a(3, r) = 1000: 23.375 % (textbook value).
  ASSERT_TRUE(irr(f.data(), f.size()));
  EXPECT_NEAR(*irr(f.data(), f.size()), 0.23375, 1e-5);

  const std::vector<double> simple{-100, 110};
  EXPECT_NEAR(*irr(simple.data(), simple.size()), 0.10, 1e-12);
  // Cash that only comes in (or only goes out) has no rate of return.
  const std::vector<double> positifs{100, 100}, negatifs{-100, -5, -5};
  EXPECT_FALSE(irr(positifs.data(), positifs.size()));
  EXPECT_FALSE(irr(negatifs.data(), negatifs.size()));
  // A rate above 100 % is out of the search interval.
  const std::vector<double> triple{-100, 300};
  EXPECT_FALSE(irr(triple.data(), triple.size()));
}

TEST(FinanceActualisation, Annuite) {
  struct Cas { double capital, taux, annees, mensualite; };
  const Cas cas[] = {
      {10000, 15, 5, 237.8993},  // K·i ÷ (1 − (1 + i)^−60), i = 1.25 %
      {10000, 0, 5, 166.6667},   // 0 %: capital ÷ 60 months
      {8000, 15, 5, 190.3194},
      {1200, 0, 1, 100},
  };
  for (const Cas& c : cas) EXPECT_NEAR(annuite(c.capital, c.taux, c.annees), c.mensualite, 1e-4) << c.capital;
}

TEST(FinanceParametres, DefautsEtValeursLues) {
  const Parametres d = par(Json::object());
  EXPECT_EQ(d.devise, "USD");
  EXPECT_DOUBLE_EQ(d.tarif, 0.12);
  EXPECT_DOUBLE_EQ(d.taux, 8);
  EXPECT_DOUBLE_EQ(d.duree, 25);
  EXPECT_DOUBLE_EQ(d.pret2.duree, 10);
  EXPECT_DOUBLE_EQ(d.leasing.residuel, 1);

  const Json projet = analyserJson(R"({"eco": {"devise": "EUR", "snel": "0.2", "carburant": "",
      "fin": {"taux": "abc", "duree": 20, "inflation": " 2.5 ", "subvention": null,
              "pret1": {"taux": 10}, "leasing": {"duree": "7"}}}})");
  const Parametres f = par(projet);
  EXPECT_EQ(f.devise, "EUR");
  EXPECT_DOUBLE_EQ(f.tarif, 0.2);        // numeric text
  EXPECT_DOUBLE_EQ(f.carburant, 1.4);    // empty → default
  EXPECT_DOUBLE_EQ(f.taux, 8);           // non-numeric → default
  EXPECT_DOUBLE_EQ(f.duree, 20);
  EXPECT_DOUBLE_EQ(f.inflation, 2.5);
  EXPECT_DOUBLE_EQ(f.subvention, 0);
  EXPECT_DOUBLE_EQ(f.pret1.taux, 10);
  EXPECT_DOUBLE_EQ(f.pret1.duree, 5);    // the rest of the loan keeps its defaults
  EXPECT_DOUBLE_EQ(f.leasing.duree, 7);

  // The written record reads back to the same parameters (flows and financing take it).
  const Parametres relu = lireParametres(ecrireParametres(f));
  EXPECT_EQ(ecrireParametres(relu), ecrireParametres(f));
}

TEST(FinanceInvestissement, IndicatifPuisPrixSaisis) {
  // PV 520 × 10 + 60 × 5 = 5500, battery 330 × 20 = 6600, fixed 0.15 × 12100 + 1500 = 3315.
  const Capex indicatif = capex(Json::object(), Json::object(), 10, 20, 5);
  EXPECT_FALSE(indicatif.saisi);
  EXPECT_DOUBLE_EQ(indicatif.pv, 5500);
  EXPECT_DOUBLE_EQ(indicatif.bat, 6600);
  EXPECT_DOUBLE_EQ(indicatif.fixe, 3315);
  EXPECT_DOUBLE_EQ(indicatif.total, 15415);
  EXPECT_EQ(indicatif.src.substr(0, 24), "estimation indicative (P");

  // 10 × 1000 + 2.5 × 4 + 500 of installation = 10510 with a line still unpriced: a lower bound below the
  // estimate, which stays.
  Json projet = analyserJson(R"({"eco": {"prix": {"Panneau": 1000, "Câble": "4"}, "pose": 500}})");
  const Json resultats = analyserJson(R"({"nomenclature": [{"nom": "Panneau", "q": 10},
      {"nom": "Câble", "q": 2.5}, {"nom": "Sans prix", "q": 3}]})");
  const Capex incomplet = capex(projet, resultats, 10, 20, 5);
  EXPECT_FALSE(incomplet.saisi);
  EXPECT_EQ(incomplet.sansPrix, 1);
  EXPECT_DOUBLE_EQ(incomplet.total, 15415);
  // Every line priced: 10510 + 3 × 100 = 10810, split as the indicative shares.
  projet["eco"]["prix"]["Sans prix"] = 100;
  const Capex saisi = capex(projet, resultats, 10, 20, 5);
  EXPECT_TRUE(saisi.saisi);
  EXPECT_EQ(saisi.src, "prix de la nomenclature (vos prix, sinon ceux des fiches du matériel, sinon indicatifs)");
  EXPECT_DOUBLE_EQ(saisi.total, 10810);
  EXPECT_NEAR(saisi.pv, 10810 * 5500 / 15415.0, 1e-9);
  EXPECT_NEAR(saisi.pv + saisi.bat + saisi.fixe, 10810, 1e-9);
}

// Flat prices, no growth, no discounting: every year saves the 1000 kWh bill of 0.12.
Parametres plats() {
  Parametres f;
  f.hausseTarif = f.hausseCarb = f.inflation = f.croissance = f.taux = f.entretien = 0;
  return f;
}

TEST(FinanceFlux, AnneesPlatesCalculeesALaMain) {
  Annee projet, base;
  projet.servie = base.servie = 1000;
  base.achat = 1000;
  const Flux r = flux(projet, base, plats(), 540, std::nullopt, 0, 0, 0);
  ASSERT_EQ(r.annees.size(), 25u);
  EXPECT_DOUBLE_EQ(r.gain1, 120);
  EXPECT_DOUBLE_EQ(r.annees[4].cumul, 60);
  EXPECT_DOUBLE_EQ(*r.retour, 4.5);  // −540 + 4 × 120 = −60 left, half of year 5
  EXPECT_DOUBLE_EQ(*r.retourActualise, 5);
  EXPECT_DOUBLE_EQ(r.van, -540 + 25 * 120);
  EXPECT_DOUBLE_EQ(r.cumulFin, r.van);
  EXPECT_DOUBLE_EQ(r.npcProjet, 540);
  EXPECT_DOUBLE_EQ(r.npcSans, 3000);
  EXPECT_DOUBLE_EQ(r.coe, 540 / 25000.0);
  EXPECT_DOUBLE_EQ(r.coeSans, 0.12);
  // 120 a year for 25 years on 540: 120 × a(25, r) = 540 at r ≈ 22.07 % (regression guard of the bisection).
  ASSERT_TRUE(r.tri);
  std::vector<double> flows(26, 120);
  flows[0] = -540;
  EXPECT_NEAR(npv(flows.data(), flows.size(), *r.tri), 0, 1e-6);
  EXPECT_NEAR(*r.tri, 0.2207, 1e-4);

  // A project that costs more than it saves never pays back.
  const Flux perte = flux(projet, base, plats(), 5000, std::nullopt, 0, 0, 0);
  EXPECT_FALSE(perte.retour);
  EXPECT_FALSE(perte.retourActualise);
}

TEST(FinanceFlux, CroissanceDegradationRachatEtSubvention) {
  Parametres f = plats();
  f.croissance = 10;
  f.rachat = 0.1;
  f.subvention = 50;
  f.entretien = 1;
  Annee projet, base;
  projet.pvUtile = 1000;
  projet.vente = 500;
  const Flux r = flux(projet, base, f, 1000, std::nullopt, 0, 0, 10);
  // Year 3: kG = 1.21, d = 0.81: bought (1000 × 0.19) × 1.21 × 0.12, sold 405 × 0.1, upkeep 1 % of 1000.
  const LigneFlux& a3 = r.annees[2];
  EXPECT_NEAR(a3.facture, 190 * 1.21 * 0.12, 1e-9);
  EXPECT_NEAR(a3.coutProjet, 190 * 1.21 * 0.12 - 40.5 + 10, 1e-9);
  EXPECT_NEAR(r.annees[0].coutProjet, -50 + 10, 1e-9);
  // The cumulative starts from the subsidised capital; upkeep stays on the full investment.
  EXPECT_NEAR(r.annees[0].cumul, -500 + 40, 1e-9);
  EXPECT_NEAR(r.npcProjet - 500, [&] {
    double s = 0;
    for (const LigneFlux& l : r.annees) s += l.coutProjet;
    return s;
  }(), 1e-9);
}

TEST(FinanceFlux, RemplacementsAvantLaDerniereAnnee) {
  Parametres f = plats();
  Annee vide;
  // Battery every 10 years: 10 kWh × 350; inverters every 12 years: 5 kW × 80; never in year 25.
  const Flux r = flux(vide, vide, f, 0, 10.0, 10, 5, 0);
  std::vector<int> ansBat, ansOnd;
  for (const LigneFlux& l : r.annees) {
    if (l.remplacement == 3500 || l.remplacement == 3900) ansBat.push_back(l.an);
    if (l.remplacement == 400 || l.remplacement == 3900) ansOnd.push_back(l.an);
    if (l.remplacement != 0) {
      EXPECT_EQ(l.gain, -l.remplacement);
    }
  }
  EXPECT_EQ(ansBat, (std::vector<int>{10, 20}));
  EXPECT_EQ(ansOnd, (std::vector<int>{12, 24}));

  // Replacements follow inflation; without battery energy or a period none is bought.
  f.inflation = 4;
  const Flux inflation = flux(vide, vide, f, 0, 10.0, 10, 0, 0);
  EXPECT_NEAR(inflation.annees[9].remplacement, 3500 * std::pow(1.04, 9), 1e-9);
  EXPECT_EQ(flux(vide, vide, f, 0, std::nullopt, 10, 0, 0).annees[9].remplacement, 0);
  EXPECT_EQ(flux(vide, vide, f, 0, 10.0, 0, 0, 0).annees[9].remplacement, 0);
}

TEST(FinanceFinancement, ComptantPretsEtLeasing) {
  const std::vector<OptionFinancement> o = financement(10000, 2400, Parametres{});
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].nom, "Comptant");
  EXPECT_DOUBLE_EQ(o[0].apport, 10000);
  EXPECT_DOUBLE_EQ(o[0].total, 10000);
  EXPECT_DOUBLE_EQ(o[0].marge, 200);

  EXPECT_EQ(o[1].nom, "Prêt 1 (5 ans, 15 %)");
  EXPECT_DOUBLE_EQ(o[1].apport, 2000);
  EXPECT_NEAR(o[1].mensualite, 190.3194, 1e-4);
  EXPECT_NEAR(o[1].total, 2000 + 190.3194 * 60, 1e-2);
  EXPECT_NEAR(o[1].marge, 200 - 190.3194, 1e-4);
  EXPECT_EQ(o[2].nom, "Prêt 2 (10 ans, 15 %)");

  EXPECT_EQ(o[3].nom, "Leasing (5 ans, 18 %)");
  EXPECT_DOUBLE_EQ(o[3].apport, 0);
  EXPECT_NEAR(o[3].mensualite, 251.3949, 1e-4);  // annuity of 9900 at 18 % over 60 months
  EXPECT_NEAR(o[3].total, 251.3949 * 60 + 100, 1e-2);

  // A 0 % loan on a subsidised capital: (5000 − 20 %) ÷ 60 months; a fractional rate keeps its decimals.
  Parametres f;
  f.subvention = 50;
  f.pret1 = {0, 5, 20};
  f.pret2 = {7.5, 10, 20};
  const std::vector<OptionFinancement> z = financement(10000, 0, f);
  EXPECT_NEAR(z[1].mensualite, 4000 / 60.0, 1e-12);
  EXPECT_EQ(z[2].nom, "Prêt 2 (10 ans, 7,5 %)");
}

TEST(FinanceEntrees, NomsArgumentsEtAppels) {
  const std::pair<const char*, std::vector<const char*>> attendues[] = {
      {"TSFinance.par", {"P"}},
      {"TSFinance.npv", {"flows", "rate"}},
      {"TSFinance.irr", {"flows"}},
      {"TSFinance.annuite", {"capital", "taux", "annees"}},
      {"TSFinance.capex", {"P", "R", "kwc", "kwh", "kwac"}},
      {"TSFinance.flux", {"E", "base", "F", "capital", "vie", "kwh", "kwac", "deg"}},
      {"TSFinance.financement", {"capital", "gain", "F"}},
      {"TSFinance.scenario", {"id", "P", "R", "pvLocal", "charge", "ctx"}},
      {"TSFinance.analyser", {"P", "R", "pvLocal", "charge", "ctx"}},
      {"TSFinance.optimiser", {"P", "R", "pvLocal", "charge", "ctx"}},
      {"TSPompage.simuler", {"P", "R", "pdcLocal"}},
      {"TSElec.calculer", {"P", "R"}},
  };
  for (const auto& [nom, arguments] : attendues) {
    const Fonction* f = tableDesAppels().trouver(nom);
    ASSERT_NE(f, nullptr) << nom;
    ASSERT_EQ(f->arguments.size(), arguments.size()) << nom;
    for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(f->arguments[i].nom, arguments[i]) << nom;
  }
  EXPECT_EQ(appel("TSFinance.annuite", "[10000, 15, 5]").substr(0, 6), "237.89");
  EXPECT_EQ(appel("TSFinance.irr", "[[100, 100]]"), "null");
  EXPECT_EQ(appel("TSFinance.npv", "[[-100, 125], 0.25]"), "0");
  EXPECT_NE(appel("TSFinance.npv", "[\"x\", 0.1]").find("erreur"), std::string::npos);

  const Json r = appelJson("TSFinance.flux",
                           R"([{"servie": 1000}, {"achat": 1000}, {"taux": 0, "hausseTarif": 0, "croissance": 0,
                               "inflation": 0, "entretien": 0, "duree": 25}, 540, {"remplacement": "x"}])");
  EXPECT_DOUBLE_EQ(nombre(champ(r, "retour"), -1), 4.5);
  EXPECT_EQ(champ(r, "annees").size(), 25u);
  EXPECT_EQ(texte(champ(appelJson("TSFinance.NOMS", "[]"), "venteTotale")), "Vente totale au réseau");
}

}  // namespace
}  // namespace tessaro::finance
