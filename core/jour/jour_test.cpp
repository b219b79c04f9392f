#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "appel/appel.h"
#include "data/prix.h"
#include "jour/economie.h"
#include "jour/essai.h"
#include "jour/profil.h"
#include "jour/rapides.h"
#include "jour/simulation.h"

namespace tessaro::jour {
namespace {

TEST(ProfilCharge, HeuresDeNuitPuisDeJour) {
  // 100 W for 3 h with half at night: 18 h full, 19 h half, 8 h full, 9 h half; 2 × 10 W all day.
  const Json P = {{"besoins", Json::array({{{"w", 100}, {"qte", 1}, {"h", 3}, {"nuit", 0.5}},
                                           {{"w", 10}, {"qte", 2}, {"h", 24}}})}};
  Profil attendu;
  attendu.fill(20);
  attendu[18] += 100, attendu[19] += 50, attendu[8] += 100, attendu[9] += 50;
  EXPECT_EQ(profilCharge(P), attendu);
  // The day hours end with 7 h: 11 h of day use fill 8–17 then 7.
  const Profil jour = profilCharge({{"besoins", Json::array({{{"w", 10}, {"h", 11}, {"nuit", 0}}})}});
  EXPECT_EQ(jour[7], 10);
  EXPECT_EQ(jour[6], 0);
}

TEST(Coupures, FenetresHoraires) {
  const std::tuple<std::string_view, int, bool> cas[] = {
      {"22-2", 22, true},  {"22-2", 23, true},  {"22-2", 0, true},   {"22-2", 1, true},   {"22-2", 2, false},
      {"22-2", 21, false}, {"18-23", 18, true}, {"18-23", 23, false}, {"8-10, 14-16", 15, true},
      {"8-10, 14-16", 12, false}, {"", 12, false}};
  for (const auto& [fenetres, h, coupe] : cas) EXPECT_EQ(dansCoupure(fenetres, h), coupe) << fenetres << " " << h;
  EXPECT_FALSE(reseauPresent({{"systeme", "autonome"}, {"coupures", ""}}, 12));
  EXPECT_FALSE(reseauPresent({{"systeme", "hybride"}}, 20));  // default "18-23"
  EXPECT_TRUE(reseauPresent({{"systeme", "hybride"}}, 12));
}

// 100 W all day, no sun, 2.4 kWh bank with 50 % usable, starting at 60 %: 240 Wh above the floor, then
// the generator or nothing.
TEST(SimulerJours, ParcSansSoleil) {
  EntreeJour e;
  e.conso.fill(100);
  e.capacite = 2400;
  e.dod = 0.5;
  const ResultatJour r = simulerJours(e, 3);
  EXPECT_DOUBLE_EQ(r.totaux.nonServi, 2400);  // the last day finds the bank at its floor
  EXPECT_DOUBLE_EQ(r.socMin, 0.5);
  EXPECT_NEAR(r.profondeur, 240.0 / 3 / 2400, 1e-12);
  EXPECT_EQ(r.cyclesAn, 73);                   // round(max(0.2, 0.033 ÷ 0.5) × 365)
  EXPECT_DOUBLE_EQ(r.autonomieH, 12);          // 2400 × 0.5 ÷ 100
  e.groupe = true;
  EXPECT_DOUBLE_EQ(simulerJours(e, 3).totaux.groupe, 2400);
  e.reseau.fill(true);
  const ResultatJour reseau = simulerJours(e, 3);
  EXPECT_DOUBLE_EQ(reseau.totaux.reseau, 2400);
  EXPECT_DOUBLE_EQ(reseau.totaux.soc, 0.6);
}

// A 1 kWh bank at 60 %: 1000 W of surplus is taken up to 98 % (380 Wh at 96 %), the rest is lost.
TEST(SimulerJours, SurplusLimiteA98Pourcent) {
  EntreeJour e;
  e.pv[12] = 1000;
  e.conso[12] = 100;
  e.capacite = 1000;
  const ResultatJour r = simulerJours(e, 1);
  EXPECT_DOUBLE_EQ(r.heures[12].perdu, 900 - 380);
  EXPECT_DOUBLE_EQ(r.heures[12].soc, (600 + 380 * 0.96) / 1000);
}

// The study's month (304 kWh DC → 10 kWh per day) laid on a typical day whose sun is all at noon, with
// the 93 % efficiency used without inverter; rainy days keep 35 %.
TEST(Simuler, ProductionDuMoisEtJoursDePluie) {
  Json jour = Json::array();
  for (int h = 0; h < 24; ++h) jour.push_back({{"G", h == 12 ? 800 : 0}});
  Json mois = Json::array();
  for (int m = 0; m < 12; ++m) mois.push_back({{"m", m}, {"dc", m == 6 ? 304 : 0}, {"jour", jour}});
  const std::string args = Json::array({Json::object(), {{"etude", {{"mois", mois}}}}}).dump();
  const Json sec = appelJson("TSDim.simuler", args.substr(0, args.size() - 1) + R"j(, {"m": 6}])j");
  EXPECT_NEAR(sec["heures"][12]["pv"].get<double>(), 9300, 1e-9);
  const Json pluie = appelJson("TSDim.simuler", args.substr(0, args.size() - 1) + R"j(, {"m": 6, "pluie": true, "jours": 5}])j");
  EXPECT_NEAR(pluie["heures"][12]["pv"].get<double>(), 9300 * 0.35, 1e-9);
  EXPECT_EQ(pluie["jours"], 5);
}

TEST(Lampadaire, BatterieEtPanneau) {
  struct Cas {
    double w, h, a, hmin, batWh, ah, wc;
  };
  const Cas cas[] = {
      {40, 12, 3, 4, 1800, 150, 200},  // 1800 ÷ 12.8 = 140.6 Ah → 150 Ah; 480 ÷ 2.48 = 193.5 → 200 Wc
      {60, 10, 2, 3, 1500, 120, 330},  // 117.2 Ah → 120 Ah; 600 ÷ 1.86 = 322.6 → 330 Wc
  };
  for (const Cas& c : cas) {
    dim::HeuresSoleil H;
    H.min = c.hmin;
    const Lampadaire l = lampadaire({{"lampadaire", {{"w", c.w}, {"h", c.h}, {"autonomie", c.a}}}}, H);
    EXPECT_EQ(l.E, c.w * c.h);
    EXPECT_DOUBLE_EQ(l.batWh, c.batWh);
    EXPECT_EQ(l.ah, c.ah);
    EXPECT_EQ(l.wc, c.wc);
  }
  const Json j = appelJson("TSDim.lampadaire", R"j([{"lampadaire": {"w": 40, "h": 12, "autonomie": 3}}, {"min": 4}])j");
  EXPECT_EQ(j["batWh"], 1800);
  EXPECT_EQ(j["ah"], 150);
}

TEST(Pompage, PompeDeLaBibliothequeEtTexte) {
  dim::HeuresSoleil H;
  H.min = 4;
  // 20 m³ at 45 m: 2.45 kWh/day hydraulic, 5.84 electric; 3.4 h of pumping → 5.9 m³/h: the 2.2 kW pump
  // (7 m³/h, 80 m); 5.84 ÷ 3.2 = 1.82 kWp raised to 2.2 × 1.3 = 2.86 kWp.
  const Pompage p = pompage({{"pompage", {{"q", 20}, {"hmt", 45}}}}, H);
  EXPECT_EQ(p.pompe["id"], "p220");
  EXPECT_NEAR(p.kwc, 2.86, 1e-12);
  EXPECT_EQ(versJson(p)["txt"], "Énergie hydraulique = 9,81 × Q × HMT / 3600 = 2,45 kWh/j ; rendement pompe + "
                                "variateur ≈ 42 % → 5,84 kWh/j électriques.");
  const Pompage grand = pompage({{"pompage", {{"q", 500}, {"hmt", 150}}}}, H);
  EXPECT_EQ(grand.pompe["id"], "p550");  // none is enough: the largest
}

TEST(Economie, InvestissementGainsEtDivisionsParZero) {
  const Json P = {{"eco", {{"prix", {{"A", 300}, {"B", 50}}}, {"pose", 500}}}, {"groupe", {{"kva", 5}}}};
  const Json R = {{"nomenclature", Json::array({{{"nom", "A"}, {"q", 10}}, {{"nom", "B"}, {"q", 1}}})}};
  const Economie e = economie(P, 1000, investissement(P, R));
  EXPECT_EQ(e.invest, 3050 + 500);
  EXPECT_EQ(e.sansPrix, 0);
  EXPECT_DOUBLE_EQ(e.gainReseau, 120);
  EXPECT_DOUBLE_EQ(e.litres, 800);  // min(1000, 365 × 4 × 2.5) ÷ 2.5 × 2 l/h
  EXPECT_DOUBLE_EQ(e.gain, 120 + 800 * 1.4);
  EXPECT_NEAR(*e.retour, 3550 / 1240.0, 1e-12);
  EXPECT_NEAR(*e.coutKwh, 3550 * 1.6 / (1000 * 25 * 0.9), 1e-12);
  const Json rien = appelJson("TSDim.economie", "[{}, 0, []]");
  EXPECT_TRUE(rien["retour"].is_null());
  EXPECT_TRUE(rien["coutKwh"].is_null());
  EXPECT_EQ(rien["retourTxt"], "—");
  EXPECT_EQ(rien["coutKwhTxt"], "—");
}

TEST(EssaiAppareils, NiveauxDesMessages) {
  const Json R = {{"ond", {{"mod", "H3"}, {"pac", 3000}, {"pic", 6000}, {"ubat", 48}, {"ups", 0}}}};
  struct Cas {
    Json charges;
    std::string niveau, debut;
  };
  const Cas cas[] = {
      {Json::array({{{"w", 2000}}}), "vert", "Fonctionnement normal : 2000 W sur 3000 W (67 %)."},
      {Json::array({{{"w", 2500}}}), "orange", "Charge élevée : 2500 W, soit 83 % de l'onduleur."},
      {Json::array({{{"w", 1750}, {"qte", 2}}}), "rouge", "Surcharge : 3500 W pour un onduleur de 3000 W."},
  };
  for (const Cas& c : cas) {
    const Json m = essaiAppareils(Json::object(), c.charges, 12, 0, R);
    EXPECT_EQ(m[0]["niveau"], c.niveau);
    EXPECT_EQ(m[0]["txt"].get<std::string>().rfind(c.debut, 0), 0u) << m[0]["txt"];
    EXPECT_EQ(m.back()["txt"], "H3 : bascule sans coupure (UPS) en cas de coupure SNEL.");
  }
  // A fridge of 1400 W with a factor 5 starts at 1400 + 5600 W > 6000 W.
  const Json frigo = essaiAppareils(Json::object(), Json::array({{{"w", 1400}, {"pic", 5}}}), 12, 0, R);
  EXPECT_EQ(frigo[1]["niveau"], "rouge");
  EXPECT_EQ(frigo[1]["txt"].get<std::string>().rfind("Démarrage d'un moteur (frigo, climatiseur, pompe) : pic de 7000 W "
                                                     "au-dessus des 6000 W de pointe.", 0), 0u);
  const Json sans = appelJson("TSDim.essaiAppareils", R"j([{}, [{"w": 100}], 12, 0])j");
  EXPECT_EQ(sans, Json::parse(R"j([{"niveau": "rouge", "txt": "Choisissez d'abord un onduleur."}])j"));
}

TEST(DureeVie, BatterieSelonLesCycles) {
  struct Cas {
    Json bat, sim;
    std::string duree;
  };
  const Cas cas[] = {
      // LFP 6000 cycles at 90 %, 365 cycles a year at 45 %: k = 2^1.1, 35 years capped at 15.
      {{{"chimie", "LFP"}, {"dod", 90}, {"cycles", 6000}}, {{"cyclesAn", 365}, {"profondeur", 0.45}}, "15 ans"},
      // GEL 1200 cycles at 50 %, 300 cycles at 50 %: 4 years.
      {{{"chimie", "GEL"}, {"dod", 50}, {"cycles", 1200}}, {{"cyclesAn", 300}, {"profondeur", 0.5}}, "4 ans"},
      // No simulation: 300 cycles at the rated depth: 1500 ÷ 300 = 5 years.
      {{{"chimie", "AGM"}, {"dod", 50}, {"cycles", 1500}}, Json::object(), "5 ans"},
  };
  for (const Cas& c : cas) {
    const Json d = dureeVie(Json::object(), c.sim, {{"bat", c.bat}, {"pan", {{"deg1", 2}, {"deg", 0.55}}}});
    EXPECT_EQ(d[2]["duree"], c.duree) << c.bat;
    EXPECT_EQ(d[0]["txt"], "puissance après 25 ans ≈ 84,8 % de la puissance initiale");  // 100 − 2 − 24 × 0.55
  }
}

// A line is priced by the typed price, else the record it names, else the indicative price; an
// unpriced project has no payback rather than a payback of zero years.
TEST(Economie, PrixDesLignesEtProjetSansPrix) {
  const Json R = {{"pan", {{"mod", "F443"}, {"prix", 120}}}, {"ond", {{"mod", "H5"}}}};
  const Json cable = {{"nom", "Câble solaire 4 mm² rouge"}, {"dim", "H1Z2Z2-K"}};
  const double indicatif = prix::prixIndicatif("Câble solaire 4 mm² rouge", "H1Z2Z2-K");
  struct Cas {
    Json P;
    Json ligne;
    double prix;
    std::string source;
  };
  const Cas cas[] = {
      {{{"eco", {{"prix", {{"Panneau F443", 99}}}}}}, {{"nom", "Panneau F443"}}, 99, "saisi"},
      {{{"eco", {{"prix", {{"Panneau F443", 0}}}}}}, {{"nom", "Panneau F443"}}, 120, "fiche"},
      {Json::object(), cable, indicatif, indicatif > 0 ? "indicatif" : "aucun"},
      {Json::object(), {{"nom", "Objet inconnu"}}, 0, "aucun"},
      // Library and indicative prices are in USD, converted with the project's rate.
      {{{"eco", {{"devise", "EUR"}, {"tauxChange", 2}}}}, {{"nom", "Panneau F443"}}, 240, "fiche"},
      {{{"eco", {{"devise", "EUR"}, {"tauxChange", 2}}}}, cable, 2 * indicatif, indicatif > 0 ? "indicatif" : "aucun"},
  };
  for (const Cas& c : cas) {
    const finance::PrixLigne p = finance::prixLigne(c.P, R, c.ligne);
    EXPECT_DOUBLE_EQ(p.prix, c.prix) << c.ligne.dump();
    EXPECT_EQ(std::string(p.source), c.source) << c.ligne.dump();
  }
}

// One investment figure for the project: the engine's when it ran, else the same rule on R. A bill of
// materials with unpriced lines is only a lower bound: the indicative estimate stands until it is
// exceeded, so pricing a few lines never makes the project look cheaper.
TEST(Economie, UnSeulInvestissementPourLeProjet) {
  const Json pan = {{"mod", "F443"}, {"p", 400}, {"prix", 100}};
  Json R = {{"pan", pan},
            {"chaines", {{"nPan", 10}}},
            {"nomenclature", Json::array({{{"nom", "Panneau F443"}, {"q", 10}}, {{"nom", "Objet inconnu"}, {"q", 2}}})}};
  // 4 kWp: 520 × 4 = 2080, fixed 0.15 × 2080 + 1500 = 1812
  const finance::Capex estime = investissement(Json::object(), R);
  EXPECT_DOUBLE_EQ(estime.total, 2080 + 1812);
  EXPECT_FALSE(estime.saisi);
  EXPECT_EQ(estime.sansPrix, 1);
  EXPECT_EQ(estime.src, "estimation indicative (PV ≈ 520 $/kWc, stockage ≈ 330 $/kWh, + 15 %) : saisissez vos prix "
                        "pour une offre ; 1 ligne(s) de la nomenclature sans prix");
  const Economie e = economie(Json::object(), 5000, estime);
  EXPECT_EQ(e.invest, 3892);
  EXPECT_NEAR(*e.retour, 3892 / (5000 * 0.12), 1e-12);

  // Priced lines above the estimate: they give the figure, still flagged as incomplete.
  const Json cher = {{"eco", {{"prix", {{"Panneau F443", 500}}}}}};
  const finance::Capex minimal = investissement(cher, R);
  EXPECT_DOUBLE_EQ(minimal.total, 5000);
  EXPECT_EQ(minimal.src, "prix de la nomenclature, 1 ligne(s) de la nomenclature sans prix (montant minimal)");
  // Every line priced: the bill of materials is the investment.
  const Json complet = {{"eco", {{"prix", {{"Objet inconnu", 40}}}, {"pose", 300}}}};
  const finance::Capex c = investissement(complet, R);
  EXPECT_DOUBLE_EQ(c.total, 1000 + 80 + 300);
  EXPECT_TRUE(c.saisi);
  EXPECT_EQ(c.sansPrix, 0);
  EXPECT_NEAR(c.pv + c.bat + c.fixe, c.total, 1e-9);

  // With the engine's analysis in R, its figure is the project's.
  R["moteur"]["fin"]["capex"] = finance::ecrireCapex(c);
  EXPECT_DOUBLE_EQ(investissement(Json::object(), R).total, 1380);
}

}  // namespace
}  // namespace tessaro::jour
