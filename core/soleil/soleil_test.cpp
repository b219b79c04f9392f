#include "soleil/soleil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "essais/reference.h"
#include "soleil/ephemeride.h"
#include "soleil/spa.h"

namespace tessaro::soleil {
namespace {

// The worked example of Reda and Andreas (table A5.1): Golden, Colorado, 17 October 2003 12:30:30
// local time (UTC−7), ΔT 67 s, 1830.14 m, 820 mbar, 11 °C. Each step's published value, checked to half
// a unit of its last printed digit; the centuries were printed from the rounded JD (±5e-7 day), and ν0
// to one unit of its last digit.
TEST(Spa, ExempleDuRapportEtapeParEtape) {
  constexpr double instant = 1066419030;  // 2003-10-17 19:30:30 UTC
  constexpr double lat = 39.742476, lon = -105.1786, alt = 1830.14;
  const spa::TempsJuliens t = spa::tempsJuliens(instant, 67);
  const double L = spa::longitudeHeliocentrique(t.jme);
  const double B = spa::latitudeHeliocentrique(t.jme);
  const double R = spa::rayonVecteur(t.jme);
  const double theta = spa::longitudeGeocentrique(L);
  const double beta = spa::latitudeGeocentrique(B);
  const spa::ArgumentsNutation x = spa::argumentsNutation(t.jce);
  const spa::Nutation nut = spa::nutation(t.jce);
  const double epsilon = spa::obliquiteVraie(t.jme, nut.dEpsilon);
  const double dTau = spa::aberration(R);
  const double lambda = spa::longitudeApparente(theta, nut.dPsi, dTau);
  const double nu = spa::tempsSideralApparent(t, nut.dPsi, epsilon);
  const spa::Equatoriales geo = spa::coordonneesGeocentriques(lambda, epsilon, beta);
  const double H = spa::angleHoraire(nu, lon, geo.alpha);
  const spa::Topocentriques topo = spa::parallaxe(spa::lieu(lat, lon, alt), R, H, geo.delta);
  const double e0 = spa::elevationSansRefraction(spa::lieu(lat, lon, alt), topo);
  const double de = spa::refraction(e0, 820, 11);

  struct Etape {
    const char* nom;
    double calcule;
    double publie;
    double tolerance;
  };
  const Etape etapes[] = {
      {"JD", t.jd, 2452930.312847, 5e-7},
      {"JC", t.jc, 0.0379277986858, 2e-11},
      {"JDE", t.jde, 2452930.313623, 5e-7},
      {"JCE", t.jce, 0.037927819916852, 2e-11},
      {"JME", t.jme, 0.003792781991685, 2e-12},
      {"L", L, 24.0182616917, 5e-11},
      {"B", B, -0.0001011219, 5e-11},
      {"R", R, 0.9965422974, 5e-11},
      {"Θ", theta, 204.0182616917, 5e-11},
      {"β", beta, 0.0001011219, 5e-11},
      {"X0", x.x[0], 17185.861179, 5e-7},
      {"X1", x.x[1], 1722.893218, 5e-7},
      {"X2", x.x[2], 18234.075703, 5e-7},
      {"X3", x.x[3], 18420.071012, 5e-7},
      {"X4", x.x[4], 51.686951, 5e-7},
      {"Δψ", nut.dPsi, -0.00399840, 5e-9},
      {"Δε", nut.dEpsilon, 0.00166657, 5e-9},
      {"ε0", spa::obliquiteMoyenne(t.jme), 84379.672625, 5e-7},
      {"ε", epsilon, 23.440465, 5e-7},
      {"Δτ", dTau, -0.005711, 5e-7},
      {"λ", lambda, 204.0085519281, 5e-11},
      {"ν0", spa::tempsSideralMoyen(t), 318.515579, 1e-6},
      {"ν", nu, 318.511910, 5e-7},
      {"α", geo.alpha, 202.227408, 5e-7},
      {"δ", geo.delta, -9.31434, 5e-6},
      {"H", H, 11.10590, 5e-6},
      {"ξ", spa::parallaxeEquatoriale(R), 0.002451, 5e-7},
      {"Δα", topo.dAlpha, -0.000369, 5e-7},
      {"α′", geo.alpha + topo.dAlpha, 202.22704, 5e-6},
      {"δ′", topo.delta, -9.316179, 5e-7},
      {"H′", topo.H, 11.10627, 5e-6},
      {"e0", e0, 39.872046, 5e-7},
      {"Δe", de, 0.016332, 5e-7},
      {"e", e0 + de, 39.888378, 5e-7},
      {"Φ", spa::azimut(spa::lieu(lat, lon, alt), topo), 194.340241, 5e-7},
  };
  for (const Etape& e : etapes) EXPECT_NEAR(e.calcule, e.publie, e.tolerance) << e.nom;

  const PositionSoleil p = position(instant, {lat, lon, alt}, {820, 11}, 67);
  EXPECT_NEAR(p.zenithApp, 50.11162, 5e-6);
  EXPECT_NEAR(p.zenith, 90 - e0, 1e-12);
  EXPECT_NEAR(p.elevation, e0 + de, 1e-12);
  EXPECT_NEAR(p.azimut, 194.340241, 5e-7);
  EXPECT_NEAR(p.H, topo.H, 1e-12);
  EXPECT_NEAR(p.decl, topo.delta, 1e-12);
  EXPECT_NEAR(p.R, R, 1e-15);
}

// 150 instants and places (night, twilight, both hemispheres, 2000–2033) against the independent
// implementation of modeles.json: 1e-5° on angles, 1e-7 AU on the distance.
TEST(Position, ValeursDeReference) {
  const Json modeles = essais::chargerReference("modeles.json");
  ASSERT_FALSE(modeles.is_discarded()) << TESSARO_REFERENCE_DIR "/modeles.json";
  const Json& cas = champ(modeles, "soleil");
  ASSERT_GE(cas.size(), 100u);
  for (const Json& c : cas) {
    auto lire = [&c](const char* cle) { return nombre(champ(c, cle), std::nan("")); };
    const PositionSoleil p = position(lire("unix"), {lire("lat"), lire("lon"), lire("alt")},
                                      {lire("pres"), lire("temp")}, lire("deltaT"));
    const std::string quoi = "unix " + std::to_string(lire("unix")) + " lat " + std::to_string(lire("lat"));
    EXPECT_NEAR(p.zenith, lire("zenith"), 1e-5) << quoi;
    EXPECT_NEAR(p.zenithApp, lire("zenithApp"), 1e-5) << quoi;
    EXPECT_NEAR(p.elevation, lire("elevation"), 1e-5) << quoi;
    EXPECT_NEAR(p.azimut, lire("azimut"), 1e-5) << quoi;
    EXPECT_NEAR(p.R, lire("R"), 1e-7) << quoi;
  }
}

// The ephemeris (slow terms interpolated between midnights) against the full algorithm at every hour
// (mid-hour) of whole years at places from the Arctic to the Antarctic, high and low, the sun overhead
// in the tropics included: within 1e-5° on every angle (the interpolated terms are within about 3e-7°;
// the azimuth, ill-conditioned with the sun near the zenith or the nadir, takes most of the margin:
// 4e-6° at worst here), 5e-8 AU on the distance (the Moon's 29.5-day term; the reference test allows
// 1e-7 AU, and 5e-8 AU moves the aberration and the parallax by less than 1e-9°).
TEST(Ephemeride, AnneesEntieresAuPresDe1e5Degre) {
  struct Site {
    const char* nom;
    Observateur lieu;
  };
  const Site sites[] = {{"Kinshasa", {-4.325, 15.322, 240}},   {"Quito", {-0.18, -78.47, 2850}},
                        {"Assouan", {24.09, 32.9, 100}},       {"Lyon", {45.76, 4.84, 170}},
                        {"Le Cap", {-33.92, 18.42, 10}},       {"Tromsø", {69.65, 18.96, 10}},
                        {"McMurdo", {-77.85, 166.67, 20}},     {"Honolulu", {21.31, -157.86, 5}}};
  const double annees[] = {1672531200, 1735689600};  // 1 January 2023 and 2025, 00:00 UTC
  for (const double debut : annees) {
    const double fin = debut + 8759 * 3600.0 + 1800;
    const Ephemeride eph(debut + 1800, fin);
    for (const Site& s : sites) {
      const spa::Lieu lieu = spa::lieu(s.lieu.lat, s.lieu.lon, s.lieu.alt);
      double ecart = 0;
      for (int h = 0; h < 8760; ++h) {
        const double t = debut + 3600.0 * h + 1800;
        const Atmosphere air{1013.25, 20.0 + (h % 24)};
        const PositionSoleil exacte = position(t, s.lieu, air);
        const PositionSoleil p = eph.position(t, lieu, air);
        double azimut = std::abs(p.azimut - exacte.azimut);
        azimut = std::min(azimut, 360 - azimut);
        for (const double e : {std::abs(p.zenith - exacte.zenith), std::abs(p.zenithApp - exacte.zenithApp),
                               std::abs(p.elevation - exacte.elevation), azimut, std::abs(p.H - exacte.H),
                               std::abs(p.decl - exacte.decl)}) {
          ecart = std::max(ecart, e);
        }
        ASSERT_NEAR(p.R, exacte.R, 5e-8) << s.nom << " heure " << h;
      }
      EXPECT_LT(ecart, 1e-5) << s.nom << " " << debut;
    }
  }
}

// Outside its span the ephemeris computes the full terms: the same bits as the full algorithm.
TEST(Ephemeride, HorsDeSaPeriodeLAlgorithmeComplet) {
  const Ephemeride eph(1672531200, 1672531200 + 86400 * 10);
  const Observateur kinshasa{-4.325, 15.322, 240};
  const spa::Lieu lieu = spa::lieu(kinshasa.lat, kinshasa.lon, kinshasa.alt);
  for (const double t : {1672531200.0 - 86400 * 3, 1672531200.0 + 86400 * 20}) {
    const PositionSoleil a = eph.position(t, lieu);
    const PositionSoleil b = position(t, kinshasa);
    EXPECT_EQ(a.zenithApp, b.zenithApp);
    EXPECT_EQ(a.azimut, b.azimut);
  }
}

// Refraction lifts the sun only while its upper limb may still show: not below −(0.26667 + 0.5667)°.
TEST(Position, RefractionSeulementAuDessusDeLaLimite) {
  EXPECT_EQ(spa::refraction(-0.8334, 1013.25, 10), 0.0);
  EXPECT_GT(spa::refraction(-0.8333, 1013.25, 10), 0.5);  // about 0.6° at the horizon
  // Golden again, 23:00 local time: the sun is far below the horizon.
  const PositionSoleil nuit = position(1066456800, {39.742476, -105.1786, 1830.14}, {820, 11}, 67);
  EXPECT_LT(nuit.elevation, -30);
  EXPECT_EQ(nuit.zenithApp, nuit.zenith);
}

// Kasten & Young against the independent implementation of modeles.json (1e-9 relative).
TEST(MasseAir, ValeursDeReference) {
  const Json modeles = essais::chargerReference("modeles.json");
  ASSERT_FALSE(modeles.is_discarded()) << TESSARO_REFERENCE_DIR "/modeles.json";
  const Json& cas = champ(modeles, "masseAir");
  ASSERT_GT(cas.size(), 0u);
  for (const Json& c : cas) {
    const double z = nombre(champ(c, "z"), std::nan(""));
    const double attendu = nombre(champ(c, "am"), std::nan(""));
    EXPECT_NEAR(masseAir(z), attendu, 1e-9 * attendu) << "z = " << z;
  }
}

TEST(MasseAir, SoleilSousLHorizon) {
  for (const double z : {90.0, 90.5, 96.07995, 120.0, 180.0}) EXPECT_TRUE(std::isnan(masseAir(z))) << z;
  EXPECT_TRUE(std::isfinite(masseAir(89.999)));
}

// Regression guard: 1361·(1 + 0.033·cos(2πn/365)) evaluated apart (Python, double precision);
// no published table. n = 365 is the cosine's maximum: 1361 × 1.033.
TEST(I0, GardeDeRegression) {
  const std::pair<double, double> cas[] = {
      {1, 1405.906345654399}, {91, 1361.193284815499}, {182, 1316.088663617211}, {365, 1405.913}};
  for (const auto& [n, attendu] : cas) EXPECT_NEAR(i0(n), attendu, 1e-9) << "n = " << n;
}

}  // namespace
}  // namespace tessaro::soleil
