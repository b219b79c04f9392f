/*
 * GoogleTest cases for the hybrid simulation. They cover grid outage calendars and random draws,
 * the import of measured profiles, typical load shapes and load shares, generator fuel, rainflow
 * counting and ageing, and the hourly dispatch on constant synthetic years. They also cover the
 * autonomy proof, the Monte Carlo summary, and a whole project run through `simuler`. Most cases
 * check figures that can be traced by hand, which the comments below work through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "appel/table.h"
#include "hybride/simulation.h"

namespace tessaro::hybride {
namespace {

TEST(Reseau, FenetresDuCalendrier) {
  struct Cas {
    const char* calendrier;
    int absentes;
    const char* txt;
    std::vector<int> absentesA, presentesA;
  };
  // Windows end at their end hour, which is excluded: 22–6 is 8 h a day, 2920 h a year; 18–23 is 5
  // h, 1825 h; 7–9 plus 12–13 is 3 h, 1095 h. Day 40 is sampled.
  const Cas cas[] = {
      {"22-6", 2920, "coupures chaque jour : 22 h – 6 h", {22, 23, 0, 5}, {6, 21}},
      {"18h-23", 1825, "coupures chaque jour : 18 h – 23 h", {18, 22}, {17, 23}},
      {"7 à 9; 12:00a13", 1095, "coupures chaque jour : 7 h – 9 h, 12 h – 13 h", {7, 8, 12}, {9, 13}},
  };
  for (const Cas& c : cas) {
    Reseau r;
    reseau({{"systeme", "hybride"}, {"hybride", {{"calendrier", c.calendrier}}}}, 1, r);
    EXPECT_EQ(r.heuresAbsent, c.absentes) << c.calendrier;
    EXPECT_EQ(r.txt, c.txt);
    for (int h : c.absentesA) EXPECT_EQ(r.dispo[24 * 40 + h], 0) << c.calendrier << " " << h;
    for (int h : c.presentesA) EXPECT_EQ(r.dispo[24 * 40 + h], 1) << c.calendrier << " " << h;
  }
}

TEST(Reseau, ModeSelonLeSystemeEtCoupuresDuProjet) {
  Reseau r;
  reseau({{"systeme", "autonome"}}, 1, r);
  EXPECT_EQ(r.heuresAbsent, HEURES);
  reseau({{"systeme", "reseau"}}, 1, r);
  EXPECT_EQ(r.heuresAbsent, 0);
  // A backup system with the project's "0-2" outages: 2 h a day × 365 = 730.
  reseau({{"systeme", "secours"}, {"coupures", "0-2"}}, 1, r);
  EXPECT_EQ(r.mode, "calendrier");
  EXPECT_EQ(r.heuresAbsent, 730);
}

TEST(Reseau, TirageAleatoireReproductible) {
  const Json p{{"hybride", {{"reseau", "aleatoire"}, {"coupuresJour", 1.5}, {"dureeCoupure", 4}}}};
  Reseau a, b, c;
  reseau(p, 7, a);
  reseau(p, 7, b);
  reseau(p, 8, c);
  // The draw depends only on the seed: 7 twice gives the same year, 8 gives another.
  EXPECT_EQ(a.dispo, b.dispo);
  EXPECT_NE(a.dispo, c.dispo);
  // About 1.5 outages of 4 h a day: roughly a fifth of the year.
  EXPECT_GT(a.heuresAbsent, 1000);
  EXPECT_LT(a.heuresAbsent, 3500);
  EXPECT_EQ(a.txt, "1,5 coupure(s) par jour en moyenne, durée moyenne 4 h (tirage aléatoire)");
}

// A header line, then n lines where '#' becomes i % 10. The expected counts show that the header
// is not read as a value.
std::string lignes(int n, const std::string& format) {
  std::string t = "date;kW\n";
  for (int i = 0; i < n; ++i) {
    std::string l = format;
    l.replace(l.find('#'), 1, std::to_string(i % 10));
    t += l + "\n";
  }
  return t;
}

TEST(ImporterProfil, NombresEtFormats) {
  std::vector<double> kw;
  std::string faute;
  // Too few values fail with a message giving the count read.
  EXPECT_FALSE(importerProfil(lignes(8000, "x;#,5"), kw, faute));
  EXPECT_EQ(faute, "8000 valeurs lues : il en faut 8 760 (horaires) ou 35 040 (15 min)");

  ASSERT_TRUE(importerProfil(lignes(8760, "01/01/2023 00:00;#,5"), kw, faute));
  EXPECT_EQ(kw.size(), 8760u);
  EXPECT_DOUBLE_EQ(kw[3], 3.5);
  ASSERT_TRUE(importerProfil(lignes(8760, "2023-01-01,0,#.25"), kw, faute));
  EXPECT_DOUBLE_EQ(kw[7], 7.25);
  ASSERT_TRUE(importerProfil(lignes(8760, "#,5"), kw, faute));  // one number with a decimal comma
  EXPECT_DOUBLE_EQ(kw[2], 2.5);

  // Quarter hours: averaged by four.
  std::string t;
  // Four quarter hours 0, 1, 2, 3 average to 1.5 in every hour.
  for (int i = 0; i < 35040; ++i) t += std::to_string(i % 4) + "\n";
  ASSERT_TRUE(importerProfil(t, kw, faute));
  EXPECT_DOUBLE_EQ(kw[100], 1.5);

  // A leap year loses 29 February: the 24 values after the first 59 days.
  t.clear();
  // Only the 60th day (hours 1416 to 1439) holds 9, so a profile without any 9 shows that exactly
  // that day was dropped.
  for (int i = 0; i < 8784; ++i) t += (i >= 59 * 24 && i < 60 * 24 ? "9" : "1") + std::string("\n");
  ASSERT_TRUE(importerProfil(t, kw, faute));
  EXPECT_EQ(std::count(kw.begin(), kw.end(), 9.0), 0);
}

TEST(Charge, FinDeSemaineEtVariation) {
  // No loads, bank profile: 1 January 2023 is a Sunday (factor 0.35), 2 January a Monday (no factor).
  ProfilCharge p;
  // The name alone makes the bank profile be recognised, scaled to a 20 kW peak.
  profilCharge({{"nom", "Agence de Limete"}, {"msKw", 20}}, p);
  auto jour = [&](int j) { return std::accumulate(p.kw.begin() + j * 24, p.kw.begin() + j * 24 + 24, 0.0); };
  // The bank shape's 24 hourly fractions summed: 11 h at 0.3, 2 at 0.35, 2 at 0.6, 2 at 0.95, 6 at
  // 1 and 1 at 0.9, times 20 kW. The tolerances leave room for the random variation.
  const double base = 20 * (.3 * 11 + .35 * 2 + .6 * 2 + .95 * 2 + 1 * 6 + .9);
  EXPECT_NEAR(jour(1) / base, 1.0, 0.09);
  EXPECT_NEAR(jour(0) / base, 0.35, 0.035);
  EXPECT_NEAR(jour(6) / base, 0.55, 0.055);  // Saturday 7 January
  EXPECT_EQ(p.src, "profil type « Agence bancaire », pointe 20 kW");
  ProfilCharge q;
  profilCharge({{"nom", "Agence de Limete"}, {"msKw", 20}}, q);
  EXPECT_EQ(p.kw, q.kw);
}

TEST(Charge, TypeReconnuEtParts) {
  EXPECT_EQ(typeReconnu({{"nom", "ÉCOLE primaire"}}), "ecole");
  EXPECT_EQ(typeReconnu({{"client", "Clinique du fleuve"}}), "hopital");
  // A pumping system wins over a name that would be recognised; the "profil" setting in the next
  // case wins over both.
  EXPECT_EQ(typeReconnu({{"systeme", "pompage"}, {"nom", "Banque"}}), "pompage");
  EXPECT_EQ(typeReconnu({{"nom", "Banque"}, {"hybride", {{"profil", "maison"}}}}), "maison");
  EXPECT_EQ(typeReconnu({{"nom", "Villa"}}), "");

  // Loads without a critical one: 60 % of min(priority, 0.5) becomes critical.
  const Json besoins = Json::array({{{"w", 100}, {"qte", 1}, {"h", 10}}, {{"w", 100}, {"qte", 1}, {"h", 10}, {"prio", false}}});
  // Two equal loads, one of them non-priority, give a priority share of 0.5. Critical becomes 0.6
  // × 0.5 = 0.3, and priority keeps the remaining 0.2.
  Parts p = parts({{"besoins", besoins}});
  EXPECT_DOUBLE_EQ(p.critique, 0.3);
  EXPECT_DOUBLE_EQ(p.prioritaire, 0.2);
  // The critical setting of 70 % stands, and priority is cut from 50 % to the 0.3 left under 1.
  p = parts({{"besoins", besoins}, {"hybride", {{"partCritique", 70}, {"partPrioritaire", 50}}}});
  EXPECT_DOUBLE_EQ(p.critique, 0.7);
  EXPECT_NEAR(p.prioritaire, 0.3, 1e-12);
}

TEST(Charge, ProfilDesBesoinsSurVingtQuatreHeures) {
  // 1 kW for 3.5 h with half of it at night: 1.75 h at night gives 1 kW at 18 h and 0.75 kW at 19
  // h, and the same on 8 h and 9 h. Two 500 W loads used 24 h add 1 kW to every hour.
  const auto j = profilBesoins(Json::array({{{"w", 1000}, {"qte", 1}, {"h", 3.5}, {"nuit", 0.5}},
                                            {{"w", 500}, {"qte", 2}, {"h", 24}}}));
  EXPECT_DOUBLE_EQ(j[18], 2.0);
  EXPECT_DOUBLE_EQ(j[19], 1.75);
  EXPECT_DOUBLE_EQ(j[20], 1.0);
  EXPECT_DOUBLE_EQ(j[8], 2.0);
  EXPECT_DOUBLE_EQ(j[9], 1.75);
  EXPECT_DOUBLE_EQ(j[3], 1.0);
}

TEST(Groupe, Consommation) {
  Groupe g;
  g.kw = 10;
  EXPECT_NEAR(litres(g, 5), 2.0715, 1e-12);
  EXPECT_EQ(litres(g, 0), 0);
  g.courbe = {1, 2, 3, 4};
  EXPECT_DOUBLE_EQ(litres(g, 1), 1);    // below 25 %
  // With kw 10: 6.25 kW is 62.5 % load, halfway between 2 and 3. At 12 kW the load is 1.2, so the
  // result is 4 × 1.2.
  EXPECT_DOUBLE_EQ(litres(g, 6.25), 2.5);
  EXPECT_DOUBLE_EQ(litres(g, 12), 4.8);  // above full load
}

TEST(Rainflow, CyclesEtVieillissement) {
  const double soc[] = {0, 1, 0.4, 0.6, 0};
  std::vector<Cycle> cycles;
  std::vector<double> pile;
  // Traced in `rainflow`: a full cycle of 0.2, then two half cycles of 1.
  rainflow(soc, 5, cycles, pile);
  ASSERT_EQ(cycles.size(), 3u);
  EXPECT_NEAR(cycles[0].profondeur, 0.2, 1e-12);
  EXPECT_EQ(cycles[0].poids, 1);
  for (int i : {1, 2}) {
    EXPECT_EQ(cycles[i].profondeur, 1);
    EXPECT_EQ(cycles[i].poids, 0.5);
  }
  // Equal points, monotonic stretches and tiny cycles change nothing.
  const double bruite[] = {0, 0, 0.5, 1, 1, 0.4, 0.405, 0.4, 0.6, 0.3, 0};
  // The same cycles as above, once the 0.005 wiggle is dropped and the flat and monotonic points
  // are removed.
  rainflow(bruite, 11, cycles, pile);
  Batterie b;
  const Vie v = vieillissement(cycles, b);
  // 0.2 × 1 + 1 × 0.5 + 1 × 0.5.
  EXPECT_NEAR(v.cyclesEq, 1.2, 1e-12);
  // The default 6000 cycles at a depth of 0.9. The two half cycles of depth 1 add up to one whole
  // term.
  const double dommage = 1 / (6000 * std::pow(0.9 / 0.2, 1.1)) + 1 / (6000 * std::pow(0.9, 1.1));
  EXPECT_NEAR(v.dommage, dommage, 1e-15);
  EXPECT_NEAR(v.perteAn, (dommage * 0.3 + 0.015) * 100, 1e-12);
  EXPECT_EQ(v.remplacement, 20);  // 1 − 0.01500… × 20 < 0.7
}

// A year of constant hours, for the dispatch cases.
struct Annee1 {
  // Defaults: no PV, a constant 1 kW load, the grid always present, a default battery of 0 kWh (so
  // no battery), a 0 kW generator and default options.
  std::vector<double> pv = std::vector<double>(HEURES, 0), charge = std::vector<double>(HEURES, 1);
  std::vector<std::uint8_t> reseau = std::vector<std::uint8_t>(HEURES, 1);
  Batterie b;
  Groupe g;
  OptionsAnnee o;
  Annee a;
  void lancer() { annee(pv.data(), charge.data(), reseau.data(), b, g, o, a); }
};

TEST(Annee, ReseauPermanentSansBatterie) {
  Annee1 x;
  x.b.kwh = 0;
  // 1.5 kW of PV from 8 h to 16 h against 1 kW of load. 0.5 kW is lost each of those hours because
  // injection is off, and the other 16 h are bought.
  for (int h = 0; h < HEURES; ++h) x.pv[h] = h % 24 >= 8 && h % 24 < 16 ? 1.5 : 0;
  x.lancer();
  EXPECT_NEAR(x.a.t.achat, 16 * 365, 1e-6);
  EXPECT_EQ(x.a.t.delesteNP + x.a.t.delesteP + x.a.t.ens, 0);
  EXPECT_NEAR(x.a.t.perdu, 0.5 * 8 * 365, 1e-6);
  double direct = 0;
  for (double d : x.a.pvDirect) direct += d;
  // Without a generator, purchases are the only other supply, so the solar fraction is just the
  // direct use over the energy served.
  EXPECT_NEAR(x.a.t.fractionSolaire, direct / x.a.t.servie, 1e-12);
}

TEST(Annee, DelestageEnCoupureMemeBatteriePleine) {
  Annee1 x;
  x.b.kwh = 100;
  x.b.pcs = 50;
  // Parts of 0.3 and 0.3 leave 0.4 non-priority. That share is shed for each of the 10 outage
  // hours even with a full battery, so 4 kWh is shed and the battery carries 0.6 kW.
  x.o.parts = {0.3, 0.3};
  std::fill(x.reseau.begin(), x.reseau.begin() + 10, 0);
  x.lancer();
  EXPECT_NEAR(x.a.deleste[0], 0.4, 1e-12);
  EXPECT_NEAR(x.a.bDis[0], 0.6, 1e-12);
  EXPECT_NEAR(x.a.t.delesteNP, 4, 1e-9);
  EXPECT_EQ(x.a.t.ens, 0);
  EXPECT_EQ(x.a.t.autonomieMax, 10);
  EXPECT_EQ(x.a.t.hCoupure, 10);
  // Without shedding at the start of an outage, the battery carries the whole 1 kW.
  x.o.delestageCoupure = false;
  x.lancer();
  EXPECT_EQ(x.a.t.delesteNP, 0);
  EXPECT_NEAR(x.a.bDis[0], 1, 1e-12);
}

TEST(Annee, GroupeSuiviReleveAuMinimum) {
  Annee1 x;
  x.b.kwh = 0;
  x.reseau.assign(HEURES, 0);
  // An outage all year with everything critical, so nothing is shed and the generator alone
  // serves.
  x.o.parts = {1, 0};
  x.g.kw = 10;
  x.g.strategie = "suivi";
  x.lancer();  // 1 kW asked of a 10 kW generator: raised to 3 kW, 2 kW lost
  EXPECT_NEAR(x.a.ge[0], 3, 1e-12);
  EXPECT_NEAR(x.a.perdu[0], 2, 1e-12);
  // Without a battery it never stops, since the 1 kW deficit is never covered, so it runs every
  // hour after one start. The fuel formula gives 0.08415 × 10 + 0.246 × 3 L per hour.
  EXPECT_EQ(x.a.t.heuresGE, HEURES);
  EXPECT_EQ(x.a.t.demarrages, 1);
  EXPECT_NEAR(x.a.t.litres, HEURES * (0.8415 + 0.246 * 3), 1e-6);
  EXPECT_EQ(x.a.t.ens, 0);
}

TEST(Annee, GroupeEnStrategieChargeRemplitLaBatterie) {
  Annee1 x;
  x.b.kwh = 10;
  x.b.pcs = 5;
  x.reseau.assign(HEURES, 0);
  x.o.parts = {1, 0};
  // A 4 kW generator over 1 kW of load, charging a 10 kWh bank limited to 5 kW.
  x.g.kw = 4;
  x.lancer();
  // The battery runs down to its start threshold, then the generator serves and charges.
  EXPECT_GT(x.a.t.heuresGE, 0);
  EXPECT_EQ(x.a.t.ens, 0);
  // No hour has both generator output and discharge, and the default outage floor of 0.1 holds all
  // year.
  for (int h = 0; h < HEURES; ++h) {
    if (x.a.ge[h] > 0) {
      EXPECT_EQ(x.a.bDis[h], 0) << h;
    }
    EXPECT_GE(x.a.soc[h], 0.1 - 1e-9);
  }
}

TEST(Annee, CouplageDCLimiteLeDirect) {
  Annee1 x;
  x.b.kwh = 0;
  x.pv.assign(HEURES, 3);
  x.charge.assign(HEURES, 5);
  // DC coupling with inverter efficiency 0.9 and a 2 kW AC limit. 3 kW of PV can give only 2 kW
  // directly, so 3 kW is bought and 3 − 2/0.9 is lost.
  x.o.couplage = {true, 0.9, 2};
  x.lancer();
  EXPECT_NEAR(x.a.pvDirect[0], 2, 1e-12);
  EXPECT_NEAR(x.a.achat[0], 3, 1e-12);
  EXPECT_NEAR(x.a.perdu[0], 3 - 2 / 0.9, 1e-12);
}

TEST(Preuve, AutonomieHeureParHeure) {
  std::vector<double> pv(HEURES, 0), charge(HEURES, 1);
  Batterie b;
  b.kwh = 10;
  b.pcs = 5;
  b.etaDis = 1;
  b.socMinSecours = 0.2;
  // A 10 kWh bank at discharge efficiency 1, from full down to 0.2, gives 8 kWh. At 1 kW that
  // serves 8 hours and ends at 0.2.
  const Preuve ok = preuveAutonomie(pv.data(), charge.data(), b, {0.5, 0.5}, 8, 18, 1, 0);
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.servies, 8);
  EXPECT_NEAR(ok.socFin, 0.2, 1e-12);
  // Nine hours asked: only 8 are served.
  const Preuve ko = preuveAutonomie(pv.data(), charge.data(), b, {0.5, 0.5}, 9, 18, 1, 0);
  EXPECT_FALSE(ko.ok);
  EXPECT_EQ(ko.servies, 8);
}

TEST(MonteCarlo, StatistiquesDesAnnees) {
  std::vector<AnneeTiree> a;
  // ENS values of 0 to 9. The mean is 4.5, the maximum 9, and 9 years have ENS above zero.
  for (int i = 0; i < 10; ++i) a.push_back({static_cast<double>(i), 0, 0, 0});
  const Json r = resumeMonteCarlo(a);
  EXPECT_EQ(r["ens"]["p90"], 8);  // index floor(0.9 × 9)
  EXPECT_EQ(r["ens"]["moyenne"], 4.5);
  EXPECT_EQ(r["ens"]["max"], 9);
  EXPECT_EQ(r["anneesAvecEns"], 9);
}

TEST(SimulationHybride, ProjetAvecReseauAleatoire) {
  const Json p{{"systeme", "hybride"},
               {"msKw", 4},
               {"autonomieH", 4},
               {"hybride", {{"reseau", "aleatoire"}, {"kwh", 20}, {"pcs", 5}, {"geKva", 5}}}};
  std::vector<double> pv(HEURES);
  // A half sine with a 6 kW peak between 6 h and 18 h each day.
  for (int h = 0; h < HEURES; ++h) pv[h] = std::max(0.0, 6 * std::sin((h % 24 - 6) * M_PI / 12));
  // Five Monte Carlo years. The checks cover the shapes of the output: 12 months, a 168-hour rain
  // extract, a 24-hour worst day, the proof over autonomieH hours, and the monthly load adding up
  // to the annual one.
  const Json r = simuler(p, Json::object(), pv, {{"annees", 5}});
  ASSERT_FALSE(estErreur(r));
  EXPECT_EQ(r["monteCarlo"]["n"], 5);
  EXPECT_EQ(r["mensuel"].size(), 12u);
  EXPECT_EQ(r["extraits"]["pluie"]["h"].size(), 168u);
  EXPECT_EQ(r["extraits"]["pire"]["h"].size(), 24u);
  EXPECT_EQ(r["preuve"]["heures"], 4);
  EXPECT_EQ(r["charge"]["kw"].size(), 8760u);
  double charge = 0;
  for (const Json& m : r["mensuel"]) charge += m["charge"].get<double>();
  EXPECT_NEAR(charge, r["resultat"]["charge"].get<double>(), 1e-6);
  // Turning Monte Carlo off leaves its entry null.
  EXPECT_EQ(simuler(p, Json::object(), pv, {{"monteCarlo", false}})["monteCarlo"], nullptr);
}

}  // namespace
}  // namespace tessaro::hybride
