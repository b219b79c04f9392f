// The quick hourly model of the sizing (TSHoraire).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "production/horaire.h"

namespace tessaro::production {
namespace {

Json projet(double lat) {
  return {{"site", {{"lat", lat}, {"lon", 15.3}}},
          {"meteo", {{"ghi", {4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4.0, 4.2, 4.4, 4.5, 4.5, 4.4}}, {"t", Json::array()}}}};
}

TEST(Horaire, Orientation) {
  struct Cas {
    Json champ;
    double lat, incl, az;
  } cas[] = {
      {Json::object(), -4.3, 10, 0},                               // south of the equator: facing north
      {Json::object(), 30, 27, 180},                               // round(0.9·30)
      {{{"incl", 5}, {"face", "auto"}, {"az", 40}}, 30, 5, 180},   // "auto" ignores the deviation
      {{{"face", "sud"}, {"az", -20}}, 30, 27, 160},
  };
  for (const Cas& c : cas) {
    Json p = projet(c.lat);
    p["champ"] = c.champ;
    const OrientationChamp o = orientation(p);
    EXPECT_EQ(o.incl, c.incl) << c.champ;
    EXPECT_EQ(o.az, c.az) << c.champ;
  }
}

TEST(Horaire, AnneeSynthetiqueFideleAuxMoyennes) {
  SerieRapide s;
  serieRapide(projet(-4.3), s);
  EXPECT_FALSE(s.reel);
  double janvier = 0;
  for (int h = 0; h < 31 * 24; ++h) janvier += s.ghi[h];
  EXPECT_NEAR(janvier, 4.6 * 31 * 1000, 1e-6);
  SerieRapide encore;
  serieRapide(projet(-4.3), encore);
  EXPECT_EQ(s.ghi, encore.ghi);
  // Defaults of the monthly temperatures: 20 to 31 °C.
  EXPECT_NEAR(*std::min_element(s.ta.begin(), s.ta.end()), 20, 0.1);  // mid-hours: never the exact extreme
  EXPECT_NEAR(*std::max_element(s.ta.begin(), s.ta.end()), 31, 0.1);
}

TEST(Horaire, PlanEtNuit) {
  const OrientationChamp sud{30, 180};
  const PlanRapide midi = planRapide(45, 172, 12.5, 800, sud);
  EXPECT_GT(midi.g, 0);
  EXPECT_LT(midi.g, midi.brut);  // incidence and the 0.95 factors
  const PlanRapide nuit = planRapide(45, 172, 0.5, 800, sud);
  EXPECT_EQ(nuit.g, 0);
  EXPECT_NEAR(h0jour(0, 80), 37.6 * 1361 / 1367 / 3.6, 0.3);  // equinox at the equator ≈ 10.4 kWh/m²
}

TEST(Horaire, EcretageEtTemperatures) {
  const Json p = projet(-4.3);
  EXPECT_EQ(ecretage(p, 10, 0), 0);  // no AC limit
  const double large = ecretage(p, 10, 9);
  const double serre = ecretage(p, 10, 5);
  EXPECT_GE(large, 0);
  EXPECT_GT(serre, large);
  const Json r = simulerRapide(p, 10, 9, Json(), {{"rend", 98}});
  EXPECT_NEAR(r["eAC"].get<double>() + r["ecretage"].get<double>(), r["eDC"].get<double>() * 0.98 * 0.985, 1e-6);
  EXPECT_NEAR(r["specifique"].get<double>(), 1400, 250);
  EXPECT_LE(r["pMax"].get<double>(), 9);

  const Json t = temperatures(p);
  EXPECT_NEAR(t["taMin"].get<double>(), 20 - 3, 0.1);
  EXPECT_NE(t["src"].get<std::string>().find("; Ta mini − 3 °C de marge"), std::string::npos);
  EXPECT_TRUE(temperatures({{"site", {{"lat", 1}}}}).is_null());
  EXPECT_EQ(&profil(p, -0.35), &profil(p, -0.35));  // memoised
}

// The clipping of the inverter choice visits only the clipped hours: it must keep the bits of the full
// yearly balance for every AC limit, from nearly every lit hour clipped to none, ties included.
TEST(Horaire, EcretageDesSeulesHeuresEcreteesAuBitPres) {
  Json reel = projet(12);
  Json ghi = Json::array();
  for (int h = 0; h < 8760; ++h) ghi.push_back(std::max(0.0, 1000 * std::sin((h % 24 - 6) * 3.14159265 / 12)) * (1 + h % 7) / 7);
  reel["meteo"]["horaire"] = {{"ghi", ghi}, {"src", "essai"}};
  for (const Json& p : {projet(-34), projet(5), projet(48), reel}) {
    const ProfilRapide& pr = profil(p);
    const float crete = *std::max_element(pr.dc.begin(), pr.dc.end());
    for (double kwc : {1.0, 9.87, 100.0}) {
      const double egal = pr.dc[pr.parPuissance.at(40)] * kwc * ETA_SANS_FICHE;  // a limit equal to an hour
      for (double kwac : {0.01 * kwc, 0.3 * kwc, 0.62 * kwc, 0.8 * kwc, egal, crete * kwc * 0.97, 2 * kwc}) {
        const BilanRapide b = bilan(pr, kwc, kwac, ETA_SANS_FICHE);
        const double attendu = b.eDC > 0 ? b.ecrete / (b.eDC * ETA_SANS_FICHE) * 100 : 0;
        EXPECT_EQ(ecretage(pr, kwc, kwac), attendu) << p["site"] << " " << kwc << " kWc, " << kwac << " kW";
        EXPECT_EQ(ecretage(p, kwc, kwac), attendu);
      }
    }
    EXPECT_GT(ecretage(pr, 10, 0.1), 50);  // the table reaches the heavily clipped end
  }
}

}  // namespace
}  // namespace tessaro::production
