#include "finance/scenarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "appel/appel.h"
#include "hybride/reseau.h"

namespace tessaro::finance {
namespace {

constexpr int HEURES = 8760;

// A small site: 5 kWp giving 4 kW from 9:00 to 15:00, a steady 1 kW load (peak 1 kW), a 10 kWh
// battery, no generator.
Json projet(const char* systeme, double rachat = 0) {
  Json p = Json::parse(R"({"hybride": {"kwh": 10, "pcs": 5}, "eco": {"devise": "USD"}})");
  p["systeme"] = systeme;
  p["eco"]["fin"] = {{"rachat", rachat}};
  return p;
}

Json pvLocal() {
  Json pv = Json::array();
  for (int k = 0; k < HEURES; ++k) pv.push_back(k % 24 >= 9 && k % 24 < 15 ? 4.0 : 0.0);
  return pv;
}

Json charge() {
  return Json{{"kw", std::vector<double>(HEURES, 1.0)}, {"energie", 8760.0}, {"pointe", 1.0},
              {"partCritique", 0.4}, {"partPrioritaire", 0.4}};
}

Json contexte(const char* mode) {
  const int present = std::string(mode) == "aucun" ? 0 : 1;
  return Json{{"kwc", 5}, {"kwac", 5}, {"deg", 0.5},
              {"reseau", {{"mode", mode}, {"dispo", std::vector<int>(HEURES, present)}}}};
}

Site site(const char* systeme, const char* mode, double rachat = 0) {
  static Json p, r = Json::object();
  p = projet(systeme, rachat);
  Site s;
  const auto e = lireSite(p, r, pvLocal(), charge(), contexte(mode), s);
  EXPECT_FALSE(e.has_value());
  return s;
}

TEST(Scenarios, ListeSelonLeSystemeEtLeRachat) {
  using V = std::vector<std::string>;
  struct Cas {
    const char* systeme;
    bool rachat;
    V ids;
  };
  const Cas cas[] = {
      {"reseau", false, {"autoconso", "factures", "hybride", "surplus"}},
      {"centrale", true, {"surplus", "autoconso", "venteTotale", "factures", "hybride"}},
      {"autonome", true, {"autonomie"}},
      {"pompage", false, {"autonomie"}},
      {"hybride", false, {"hybride", "autonomie", "factures", "autoconso", "surplus"}},
      {"secours", true, {"hybride", "autonomie", "factures", "surplus", "autoconso", "venteTotale"}},
  };
  for (const Cas& c : cas) EXPECT_EQ(scenariosDuSysteme(c.systeme, c.rachat), c.ids) << c.systeme;
}

TEST(Scenarios, ReseauStockageEtInjectionDeChaqueScenario) {
  const Site s = site("hybride", "permanent", 0.05);
  Travail w;
  struct Cas {
    const char* id;
    double kwh;
    bool injection;
    bool rachat;  // the feed-in price is kept
  };
  const Cas cas[] = {{"hybride", 10, false, false},    {"autonomie", 10, false, false}, {"factures", 10, false, false},
                     {"surplus", 0, true, true},       {"autoconso", 0, false, false},  {"venteTotale", 0, false, true}};
  for (const Cas& c : cas) {
    const Scenario r = scenario(c.id, s, w);
    EXPECT_EQ(r.kwh, c.kwh) << c.id;
    EXPECT_EQ(r.injection, c.injection) << c.id;
    EXPECT_EQ(r.f.rachat > 0, c.rachat) << c.id;
    // the investment loses its battery share without battery
    EXPECT_NEAR(r.capital, s.capex.total - (c.kwh > 0 ? 0 : s.capex.bat), 1e-9) << c.id;
    EXPECT_NEAR(r.autoconso, std::max(0.0, r.t.pv - r.t.perdu - r.t.vente) / r.t.pv, 1e-12) << c.id;
    EXPECT_NEAR(r.autonomie, 1 - (r.t.achat + r.t.ge + r.t.ens) / r.t.charge, 1e-12) << c.id;
    EXPECT_EQ(r.financement.size(), 4u);
  }
}

TEST(Scenarios, SituationsSansProjet) {
  Travail w;
  const Site isole = site("autonome", "aucun");
  const Scenario a = scenario("autonomie", isole, w);
  // peak 1 kW: max(3, ceil(1.25)) kW, max(4, ceil(1.25 / 0.8)) kVA
  EXPECT_EQ(a.baseTxt, "alimentation par un groupe électrogène de 4 kVA (solution sans solaire)");
  EXPECT_GT(a.base.litres, 0);
  EXPECT_EQ(a.t.achat, 0);

  const Site relie = site("hybride", "permanent");
  const Scenario f = scenario("factures", relie, w);
  EXPECT_EQ(f.baseTxt, "situation actuelle (réseau tel qu'il est)");
  EXPECT_NEAR(f.base.achat, 8760, 1e-6);  // everything bought without the project
  EXPECT_EQ(f.t.ens, 0);
  EXPECT_GT(f.eco.gain1, 0);

  const Scenario v = scenario("venteTotale", relie, w);
  EXPECT_NEAR(v.t.vente, 4.0 * 6 * 365, 1e-6);  // all PV sold, none used on site
  EXPECT_EQ(v.t.pvUtile, 0);
  EXPECT_NEAR(v.t.achat, 8760, 1e-6);
}

// A grid-connected site with daily outages from 18:00 to 23:00 and no generator: the "autonomie"
// scenario cuts the grid from the project, but its situation without the project is still the site as
// it is, its grid bought with its outages unserved; no scenario gains by leaving the loads unserved.
TEST(Scenarios, LaSituationSansProjetEstLeSiteTelQuIlEst) {
  Json dispo = Json::array();
  for (int k = 0; k < HEURES; ++k) dispo.push_back(k % 24 >= 18 && k % 24 < 23 ? 0 : 1);
  static Json p = projet("hybride"), r = Json::object();
  Json ctx = contexte("calendrier");
  ctx["reseau"]["dispo"] = dispo;
  Site s;
  ASSERT_FALSE(lireSite(p, r, pvLocal(), charge(), ctx, s).has_value());
  Travail w;
  for (const char* id : {"hybride", "autonomie", "autoconso"}) {
    const Scenario sc = scenario(id, s, w);
    EXPECT_EQ(sc.baseTxt, "situation actuelle (réseau tel qu'il est)") << id;
    EXPECT_NEAR(sc.base.achat, 19 * 365, 1e-6) << id;  // 19 hours of 1 kW bought each day
    EXPECT_EQ(sc.base.litres, 0) << id;
    EXPECT_NEAR(sc.base.charge - sc.base.servie, 5 * 365, 1e-6) << id;  // the outage hours unserved
  }
  // Without a value on the lost load, a project serving less than the site does would look profitable.
  const Scenario a = scenario("autonomie", s, w);
  const double nonServi = a.t.charge - a.t.servie, nonServiSans = a.base.charge - a.base.servie;
  const double an1 = a.eco.annees.front().coutProjet - a.eco.annees.front().coutSans;
  const double sansDefaillance = a.t.achat * s.f.tarif + a.capital * s.f.entretien / 100 - a.base.achat * s.f.tarif;
  EXPECT_NEAR(an1 - sansDefaillance, (nonServi - nonServiSans) * s.f.coutDefaillance, 1e-6);
  EXPECT_EQ(s.f.coutDefaillance, 1);
}

// The analysis simulates each year without the project once per grid availability and shares it between
// its scenarios. Over sites with a grid that fails every evening (the "factures" scenario's own grid is
// then another one), a random grid (whose outage sensitivities change the grid) and no grid, every scenario
// and every outage sensitivity of the analysis has the bits of the same scenario computed on its own.
TEST(Scenarios, AnalyseIdentiqueAuxScenariosCalculesSeuls) {
  Json coupuresDuSoir = Json::array();
  for (int k = 0; k < HEURES; ++k) coupuresDuSoir.push_back(k % 24 >= 18 && k % 24 < 23 ? 0 : 1);
  struct Cas {
    const char* systeme;
    const char* mode;
    double rachat;
    Json dispo;
  };
  const Cas cas[] = {{"hybride", "calendrier", 0.1, coupuresDuSoir},
                     {"hybride", "aleatoire", 0, coupuresDuSoir},
                     {"reseau", "calendrier", 0.1, coupuresDuSoir},
                     {"autonome", "aucun", 0, Json(std::vector<int>(HEURES, 0))}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.systeme) + " / " + c.mode);
    static Json p, r = Json::object();
    p = projet(c.systeme, c.rachat);
    if (std::string(c.systeme) == "hybride") p["groupe"] = {{"kva", 5}};  // else none: a substitute one
    Json ctx = contexte(c.mode);
    ctx["reseau"]["dispo"] = c.dispo;
    Site s;
    ASSERT_FALSE(lireSite(p, r, pvLocal(), charge(), ctx, s).has_value());
    Travail w;
    const Json a = analyser(s, w);
    ASSERT_GE(a["scenarios"].size(), 1u);
    for (const Json& sc : a["scenarios"]) {
      Travail seul;
      EXPECT_EQ(sc, ecrireScenario(scenario(sc["id"].get<std::string>(), s, seul))) << sc["id"];
    }
    int coupures = 0;
    for (const Json& ligne : a["sensibilite"]) {
      if (ligne["param"] != "Coupures du réseau") continue;
      ++coupures;
      const std::vector<std::uint8_t> reseau = s.ctx.reseau;
      hybride::coupuresAleatoires(1.5 * ligne["facteur"].get<double>(), 4, 1, s.ctx.reseau);
      Travail seul;
      EXPECT_EQ(ligne["van"], Json(scenario(a["reference"].get<std::string>(), s, seul).eco.van));
      s.ctx.reseau = reseau;
    }
    EXPECT_EQ(coupures, std::string(c.mode) == "aleatoire" ? 2 : 0);
  }
}

TEST(Scenarios, UnProjetQuiCoupeLesChargesPaieLEnergieNonServie) {
  Annee base, projet;
  base.achat = projet.achat = 1000;
  base.servie = projet.servie = 1000;
  projet.nonServie = 500;  // the project leaves 500 kWh a year unserved that the site used to get
  Parametres f;
  f.croissance = f.hausseTarif = f.inflation = f.entretien = 0;
  const Flux e = flux(projet, base, f, 1000, std::nullopt, 0, 0, 0);
  EXPECT_NEAR(e.gain1, -500 * f.coutDefaillance, 1e-9);
  EXPECT_FALSE(e.retour.has_value());
  EXPECT_NEAR(lireAnnee(Json{{"charge", 1200}, {"servie", 1000}}).nonServie, 200, 1e-12);
  EXPECT_EQ(par(Json{{"eco", {{"devise", "CDF"}, {"tauxChange", 2850}}}}).coutDefaillance, 2850);
  EXPECT_EQ(par(Json{{"eco", {{"fin", {{"coutDefaillance", "2,5"}}}}}}).coutDefaillance, 1);  // not a number: default
  EXPECT_EQ(par(Json{{"eco", {{"fin", {{"coutDefaillance", 0.4}}}}}}).coutDefaillance, 0.4);
}

TEST(Scenarios, AnalyseComplete) {
  Site s = site("hybride", "calendrier");
  Travail w;
  const Json a = analyser(s, w);
  EXPECT_EQ(a["reference"], "hybride");
  EXPECT_EQ(a["scenarios"].size(), 5u);  // no feed-in price: venteTotale dropped
  EXPECT_EQ(a["scenarios"].back()["id"], "surplus");
  EXPECT_EQ(a["sensibilite"].size(), 7u);  // base and six changed assumptions, no random grid
  EXPECT_EQ(a["sensibilite"][1]["param"], "Gasoil");
  EXPECT_EQ(a["sensibilite"][5]["param"], "Taux d'actualisation");
  EXPECT_EQ(a["sensibilite"][5]["facteur"], 0.75);
  // a steady 1 kW: 10 h of day, 6 h of evening, 8 h of night; 2023 has 53 Sundays and 52 Saturdays
  const Json& c = a["consommation"];
  EXPECT_NEAR(c["jour"].get<double>(), 3650, 1e-9);
  EXPECT_NEAR(c["soir"].get<double>(), 2190, 1e-9);
  EXPECT_NEAR(c["nuit"].get<double>(), 2920, 1e-9);
  EXPECT_NEAR(c["weekend"].get<double>(), 105 * 24, 1e-9);
  EXPECT_NEAR(c["mois"][1].get<double>(), 28 * 24, 1e-9);
  EXPECT_EQ(a["factures"].size(), 25u);
  EXPECT_NEAR(a["factures"][1]["pouvoirAchat"].get<double>(), 1 / 1.04, 1e-12);
  const Json& k = a["carbone"];
  EXPECT_NEAR(k["net"].get<double>(), k["reseau"].get<double>() + k["gasoil"].get<double>() - k["pv"].get<double>(), 1e-9);
  EXPECT_NEAR(k["net20"].get<double>(), 20 * k["net"].get<double>(), 1e-9);
  ASSERT_EQ(a["batteries"].size(), 3u);
  EXPECT_NEAR(a["batteries"][0]["kwh"].get<double>(), 7.5, 1e-12);
  EXPECT_LE(a["batteries"][0]["couverture"].get<double>(), a["batteries"][2]["couverture"].get<double>());
}

TEST(Scenarios, OptimisationTrenteCombinaisons) {
  Site s = site("autonome", "aucun");
  Travail w;
  const Json o = optimiser(s, w);
  const Json& lignes = o["combinaisons"];
  ASSERT_EQ(lignes.size(), 30u);
  int meilleurs = 0, actuels = 0;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    meilleurs += lignes[i]["meilleur"].get<bool>();
    actuels += lignes[i]["actuel"].get<bool>();
    if (i) {
      EXPECT_LE(lignes[i - 1]["npc"].get<double>(), lignes[i]["npc"].get<double>());
    }
    // the array never exceeds the inverter by more than its factor
    EXPECT_LE(lignes[i]["kwc"].get<double>(), 10 + 1e-9);
  }
  EXPECT_EQ(meilleurs, 1);
  EXPECT_EQ(actuels, 1);
  // the best row meets the 0.1 % target whenever one row does, with the lowest NPC among them
  double npcMin = 1e300;
  for (const Json& l : lignes)
    if (l["ensPct"].get<double>() <= 0.1) npcMin = std::min(npcMin, l["npc"].get<double>());
  if (npcMin < 1e300) {
    EXPECT_EQ(o["meilleur"]["npc"].get<double>(), npcMin);
  }
}

TEST(Scenarios, DeviseConvertieOuSignalee) {
  Json p = projet("hybride");
  p["eco"]["devise"] = "CDF";
  EXPECT_EQ(noteDevise(p).value(), "Prix indicatifs en USD (aucun taux de change saisi pour CDF) : valeurs par défaut des "
                                   "tarifs, du carburant, des remplacements et de l'investissement à convertir.");
  EXPECT_DOUBLE_EQ(par(p).tarif, 0.12);
  p["eco"]["tauxChange"] = 2850;
  EXPECT_EQ(noteDevise(p).value(), "Prix indicatifs convertis de l'USD au taux 1 USD = 2\u202f850 CDF.");
  const Parametres f = par(p);
  EXPECT_DOUBLE_EQ(f.tarif, 0.12 * 2850);
  EXPECT_DOUBLE_EQ(f.prixBatKwh, 350 * 2850);
  EXPECT_DOUBLE_EQ(f.taux, 8);  // rates are not money
  const Capex c = capex(p, Json::object(), 1, 0, 0);
  EXPECT_DOUBLE_EQ(c.total, (520 * 1.15 + 1500) * 2850);
  EXPECT_EQ(c.src, "estimation indicative (PV ≈ 1\u202f482\u202f000 CDF/kWc, stockage ≈ 940\u202f500 CDF/kWh, + 15 %) : "
                   "saisissez vos prix pour une offre");
  p["eco"]["devise"] = "USD";
  EXPECT_FALSE(noteDevise(p).has_value());
}

TEST(Scenarios, ScenarioParLAppel) {
  const Json args = Json::array({"factures", projet("hybride"), Json::object(), pvLocal(), charge(), contexte("permanent")});
  const Json r = appelJson("TSFinance.scenario", args.dump());
  EXPECT_EQ(r["nom"], "Économie sur les factures (batteries, réseau sans coupure)");
  EXPECT_EQ(r["eco"]["annees"].size(), 25u);
  EXPECT_EQ(r["financement"][0]["nom"], "Comptant");
  EXPECT_TRUE(r["financement"][0].contains("coutTotal"));
}

TEST(Scenarios, EntreesIncompletes) {
  const Json r = analyser(projet("hybride"), Json::object(), Json::array({1, 2, 3}), charge(), contexte("aucun"));
  EXPECT_EQ(r, Json({{"erreur", "production locale absente (8 760 valeurs attendues)"}}));
  const Json s = optimiser(projet("hybride"), Json::object(), pvLocal(), Json::object(), contexte("aucun"));
  EXPECT_EQ(s, Json({{"erreur", "profil de charge absent (8 760 valeurs attendues)"}}));
}

}  // namespace
}  // namespace tessaro::finance
