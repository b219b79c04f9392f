#include "elec/defauts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaro::elec {
namespace {

// Source impedances of IEC 60909 at 400 V, computed by hand:
// - LV grid of 10 kA: |Z| = Zb (R/X 0.3), so the source gives back its 10 kA;
// - 630 kVA, ukr 4 %, urr 1 %, Scc 250 MVA: Z = 2.6097 + j10.5366 mΩ → 22.34 kA;
// - 100 kVA generator, X''d 13 %: X = 0.208 Ω, R = 0.15 X → 1.153 kA;
// - two 50 kW inverters at 1.2 × In: 2 × 72.17 × 1.2 = 173.2 A.
TEST(Sources, ImpedancesEtCourantsAuxBornes) {
  Reglages r;
  EXPECT_NEAR(sourceReseau(r).ik, 10000, 1e-6);
  EXPECT_EQ(sourceReseau(r).nom, "Réseau BT (Icc à l'origine 10 kA, valeur à confirmer auprès du distributeur)");
  r.transfoKva = 630;
  r.ukr = 4;
  const Source t = sourceReseau(r);
  EXPECT_NEAR(t.z.real(), 2.60973e-3, 1e-8);
  EXPECT_NEAR(t.z.imag(), 10.53663e-3, 1e-8);
  EXPECT_NEAR(t.ik, 22338.73, 0.01);
  EXPECT_EQ(t.nom, "Réseau (Scc amont 250 MVA) + transformateur 630 kVA, ukr 4 %");
  const Source g = sourceGroupe(100, 1, r);
  EXPECT_NEAR(g.ik, 1152.905, 1e-3);
  EXPECT_EQ(g.nom, "Groupe électrogène 100 kVA (X''d 13 %)");
  EXPECT_EQ(sourceGroupe(100, 2, r).nom, "Groupe électrogène 2 × 100 kVA (X''d 13 %)");
  EXPECT_NEAR(sourceOnduleurs("Onduleurs", 50000, 2, r).ik, 173.2051, 1e-4);
  EXPECT_NEAR(sourcePcs("PCS", 0, 50000, 2, r).ik, 173.2051, 1e-4);
  EXPECT_NEAR(sourcePcs("PCS", 100, 50000, 2, r).ik, 240, 1e-12);
}

TEST(Sources, PouvoirDeCoupureNormalise) {
  EXPECT_EQ(pouvoirCoupure(5873), 6);
  EXPECT_EQ(pouvoirCoupure(6000), 6);
  EXPECT_EQ(pouvoirCoupure(6001), 10);
  EXPECT_EQ(pouvoirCoupure(250000), 100);
}

// 50 m of 35 mm² (PE 16 mm²) behind the sources above, protected by 100 A (Im = 1 kA).
TEST(Defauts, TransformateurEtGroupeAvecOnduleurs) {
  Reglages r;
  r.transfoKva = 630;
  r.ukr = 4;
  const std::vector<Source> secours = {sourceOnduleurs("Onduleurs", 50000, 2, r)};
  const Defaut d = courantsDefaut(sourceReseau(r), sourceGroupe(100, 1, r), secours, 50, 35, 1, 16, 100, false);
  EXPECT_NEAR(d.ik3, 7789.84, 0.01);    // transformer + inverters
  EXPECT_NEAR(d.ik1, 863.727, 1e-3);    // generator alone, c = 0.95, loop with the PE
  EXPECT_NEAR(d.ik1Secours, 173.205, 1e-3);
  EXPECT_EQ(d.icu, 10);
  EXPECT_EQ(d.im, 1000);
  EXPECT_FALSE(d.declenche);
  EXPECT_NEAR(d.peThermique, 17.2263, 1e-4);  // √0.1 × 7789.84 / 143
  EXPECT_FALSE(d.peOk);
  EXPECT_EQ(d.pe, 25);
}

TEST(Defauts, ReseauBtSeulDeclenche) {
  const Reglages r;
  const std::vector<Source> secours = {sourceOnduleurs("Onduleurs", 50000, 2, r)};
  const Defaut d = courantsDefaut(sourceReseau(r), std::nullopt, secours, 50, 35, 1, 16, 100, false);
  EXPECT_NEAR(d.ik3, 5873.85, 0.01);
  EXPECT_NEAR(d.ik1, 1928.03, 0.01);
  EXPECT_TRUE(d.declenche);
  EXPECT_TRUE(d.peOk);
  EXPECT_EQ(d.pe, 16);
  // Without backup sources there is nothing to trip in backup, hence no alert.
  const Defaut sansSecours = courantsDefaut(sourceReseau(r), std::nullopt, {}, 50, 35, 1, 16, 100, false);
  EXPECT_EQ(sansSecours.ik1Secours, 0);
  EXPECT_FALSE(alerteSecours(sansSecours, 100, r));
}

// An off-grid site without generator: Ik1 min is 0 and the backup current decides.
TEST(Defauts, SiteIsoleSansGroupeAlerteSelonLeRegime) {
  Reglages r;
  const std::vector<Source> secours = {sourceOnduleurs("Onduleurs", 50000, 2, r)};
  const Defaut d = courantsDefaut(std::nullopt, std::nullopt, secours, 20, 16, 1, 16, 63, false);
  EXPECT_EQ(d.ik1, 0);
  EXPECT_NEAR(d.ik3, 173.205, 1e-3);
  EXPECT_EQ(d.icu, 6);
  EXPECT_FALSE(d.declencheSecours);
  const std::string debut =
      "En secours sur batteries seules, Ik1 min = 173 A < Im = 630 A : le magnétique ne déclenche pas – ";
  const std::optional<Alerte> tt = alerteSecours(d, 63, r);
  ASSERT_TRUE(tt);
  EXPECT_EQ(tt->niveau, "orange");
  EXPECT_EQ(tt->txt, debut +
                         "protection des personnes assurée par le différentiel 300 mA (régime TT) ; vérifier que "
                         "chaque départ secouru en a un.");
  r.regime = "TN-S";
  const std::optional<Alerte> tn = alerteSecours(d, 63, r);
  ASSERT_TRUE(tn);
  EXPECT_EQ(tn->niveau, "rouge");
  // 173.2 / 63 = 2.749 → 2.7, rounded down
  EXPECT_EQ(tn->txt, debut + "régler le déclencheur électronique (Im ≤ 2,7 × In) ou ajouter un différentiel.");
}

}  // namespace
}  // namespace tessaro::elec
