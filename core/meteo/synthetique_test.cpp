#include "meteo/synthetique.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "appel/appel.h"
#include "meteo/bendt.h"
#include "meteo/calendrier.h"

namespace tessaro::meteo {
namespace {

// The mean in closed form against a trapezoidal integration of k·e^(γk) over [a, b]: two independent
// evaluations of the same integral.
TEST(Bendt, MoyenneFermeeContreIntegrationNumerique) {
  const double a = 0.05;
  const double b = 0.864;
  for (const double gamma : {-40.0, -8.0, -1.0, 1e-8, 0.5, 6.0, 25.0}) {
    const int n = 200000;
    double masse = 0;
    double moment = 0;
    for (int i = 0; i <= n; ++i) {
      const double k = a + (b - a) * i / n;
      const double poids = (i == 0 || i == n ? 0.5 : 1.0) * std::exp(gamma * k);
      masse += poids;
      moment += poids * k;
    }
    EXPECT_NEAR(moyenneBendt(gamma, a, b), moment / masse, 1e-9) << "γ = " << gamma;
  }
}

TEST(Bendt, LaLoiADeLaMoyenneDemandee) {
  // ktm outside [0.07, 0.844] is clamped first.
  const std::pair<double, double> cas[] = {{0.3, 0.3}, {0.457, 0.457}, {0.65, 0.65}, {0.02, 0.07}, {0.95, 0.844}};
  for (const auto& [ktm, moyenne] : cas) {
    const LoiBendt loi = loiBendt(ktm);
    EXPECT_NEAR(moyenneBendt(loi.gamma, loi.kMin, loi.kMax), moyenne, 1e-12) << ktm;
    // The inverse of the cumulative distribution spans [kMin, kMax] and its mean over u is the mean.
    EXPECT_NEAR(clarteBendt(loi, 0), loi.kMin, 1e-12);
    EXPECT_NEAR(clarteBendt(loi, 1), loi.kMax, 1e-12);
    double somme = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) somme += clarteBendt(loi, (i + 0.5) / n);
    EXPECT_NEAR(somme / n, moyenne, 1e-6) << ktm;
  }
}

// Duffie and Beckman, Solar Engineering of Thermal Processes, example 1.10.1: latitude 43° N,
// 15 April (n = 105), H0 = 33.8 MJ/m² with Gsc = 1367 W/m²; ours uses 1361 W/m².
TEST(Synthetique, IrradiationExtraterrestreDuJour) {
  const double attendu = 33.8e6 / 3600 * 1361 / 1367;  // [Wh/m²]
  EXPECT_NEAR(irradiationExtraterrestreJour(43, 105), attendu, 0.002 * attendu);
  EXPECT_EQ(irradiationExtraterrestreJour(80, 355), 0);  // polar night
}

// Regression guard: round(85.675·1000)·7919 + round(195.322·1000), computed by hand.
TEST(Synthetique, GraineDuSite) { EXPECT_EQ(graineSynthetique(-4.325, 15.322), 678655647.0); }

struct Site {
  const char* nom;
  double lat, lon;
  std::array<double, 12> ghi;
};

const Site sites[] = {
    {"Kinshasa", -4.325, 15.322, {4.5, 4.7, 4.9, 4.8, 4.6, 4.3, 4.1, 4.3, 4.5, 4.6, 4.5, 4.4}},
    {"Lyon", 45.76, 4.84, {1.3, 2.2, 3.5, 4.7, 5.6, 6.4, 6.6, 5.7, 4.3, 2.7, 1.5, 1.1}},
    {"Le Cap", -33.92, 18.42, {8.1, 7.1, 5.7, 4.1, 2.9, 2.4, 2.6, 3.4, 4.7, 6.3, 7.6, 8.3}},
    {"Tromsø", 69.65, 18.96, {0.0, 0.2, 1.2, 3.0, 4.6, 5.5, 4.9, 3.3, 1.6, 0.5, 0.0, 0.0}},
};

Json projetDe(const Site& s) {
  Json p = Json::object();
  p["site"] = {{"lat", s.lat}, {"lon", s.lon}};
  p["meteo"] = {{"nom", "NASA POWER"}, {"ghi", s.ghi}, {"t", std::vector<double>(12, 20.0)}};
  return p;
}

TEST(Synthetique, ChaqueMoisPorteSaMoyenne) {
  for (const Site& s : sites) {
    AnneeSynthetique annee;
    construireAnneeSynthetique(donneesSynthetiques(projetDe(s)), annee);
    ASSERT_EQ(annee.ghi.size(), static_cast<std::size_t>(HEURES_AN));
    for (int m = 0; m < 12; ++m) {
      const auto debut = annee.ghi.begin() + premiereHeureDuMois(m);
      const double somme = std::accumulate(debut, debut + heuresDuMois(m), 0.0);
      EXPECT_NEAR(somme, s.ghi[m] * JOURS_MOIS[m] * 1000, 1e-6) << s.nom << " mois " << m + 1;
    }
    for (int h = 0; h < HEURES_AN; ++h) {
      ASSERT_TRUE(annee.ghi[h] >= 0 && std::isfinite(annee.ta[h])) << s.nom << " heure " << h;
    }
  }
}

// The daily cycle's shape averages one half over the day: each month's mean temperature is the mean
// of its minimum and maximum (within the rounding of the hourly values).
TEST(Synthetique, TemperatureMoyenneDuMois) {
  Json p = projetDe(sites[1]);
  p["meteo"]["tmin"] = {-2, -1, 2, 5, 9, 12, 14, 14, 11, 7, 3, -1};
  p["meteo"]["tmax"] = {6, 8, 13, 16, 20, 24, 27, 27, 23, 17, 10, 6};
  AnneeSynthetique annee;
  construireAnneeSynthetique(donneesSynthetiques(p), annee);
  for (int m = 0; m < 12; ++m) {
    const auto debut = annee.ta.begin() + premiereHeureDuMois(m);
    const double moyenne = std::accumulate(debut, debut + heuresDuMois(m), 0.0) / heuresDuMois(m);
    const double attendue = (p["meteo"]["tmin"][m].get<double>() + p["meteo"]["tmax"][m].get<double>()) / 2;
    EXPECT_NEAR(moyenne, attendue, 0.05) << "mois " << m + 1;
  }
}

// The kept years: over more inputs than the memory holds (four sites, each also with one of its inputs
// changed at a time: a month's irradiation, a minimum, a maximum, the wind, a coordinate), read twice in
// turn, every year handed out is the one built afresh from the same inputs.
TEST(Synthetique, AnneeGardeeIdentiqueAUneAnneeConstruite) {
  std::vector<DonneesSynthetiques> entrees;
  for (const Site& s : sites) {
    const DonneesSynthetiques d = donneesSynthetiques(projetDe(s));
    entrees.push_back(d);
    for (int k = 0; k < 5; ++k) {
      DonneesSynthetiques v = d;
      if (k == 0) v.mois[5].ghi *= 1.01;
      if (k == 1) v.mois[0].tmin -= 1;
      if (k == 2) v.mois[7].tmax += 1;
      if (k == 3) v.mois[11].vent = 2;
      if (k == 4) v.lon += 0.01;
      entrees.push_back(v);
    }
  }
  for (int passe = 0; passe < 2; ++passe) {
    for (std::size_t i = 0; i < entrees.size(); ++i) {
      AnneeSynthetique attendue;
      construireAnneeSynthetique(entrees[i], attendue);
      const AnneeSynthetique& lue = anneeSynthetique(entrees[i]);
      EXPECT_EQ(lue.ghi, attendue.ghi) << "entrée " << i << ", passe " << passe;
      EXPECT_EQ(lue.ta, attendue.ta) << "entrée " << i << ", passe " << passe;
      EXPECT_EQ(lue.ws, attendue.ws) << "entrée " << i << ", passe " << passe;
      const AnneeSynthetique& relue = anneeSynthetique(entrees[i]);
      EXPECT_EQ(relue.ghi, attendue.ghi) << "entrée " << i << ", relue";
    }
  }
}

// Through the call table, as the page and the CLI call it: the same site gives the same text, another
// site another year; defaults fill a project without weather.
TEST(Synthetique, ReproductibleParLaTableDesAppels) {
  const std::string args = "[" + projetDe(sites[0]).dump() + "]";
  const std::string une = appel("TSMeteo8760.synthetique", args);
  EXPECT_EQ(une, appel("TSMeteo8760.synthetique", args));
  const Json serie = analyserJson(une);
  EXPECT_EQ(serie["reel"], false);
  EXPECT_EQ(serie["tz"], 0);
  EXPECT_EQ(serie["mid"], 1800);
  EXPECT_DOUBLE_EQ(serie["t0"].get<double>(), T0 - 15.322 / 15 * 3600);
  EXPECT_EQ(serie["src"],
            "année type construite à partir des moyennes mensuelles (NASA POWER) : jours tirés selon Bendt et "
            "al., heures selon Collares-Pereira & Rabl");

  Json ailleurs = projetDe(sites[0]);
  ailleurs["site"]["lon"] = 15.323;
  EXPECT_NE(une, appel("TSMeteo8760.synthetique", "[" + ailleurs.dump() + "]"));

  const Json defauts = appelJson("TSMeteo8760.synthetique", "[{}]");
  ASSERT_EQ(defauts["ghi"].size(), static_cast<std::size_t>(HEURES_AN));
  EXPECT_EQ(defauts["ws"][0], 1);
}

}  // namespace
}  // namespace tessaro::meteo
