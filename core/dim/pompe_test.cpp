// The equipment of solar pumping: the drive's tracker current chooses the panel, and the array is limited
// to the strings the drive accepts.

#include "dim/pompe.h"

#include <gtest/gtest.h>

#include "data/donnees.h"
#include "dim/chaines.h"
#include "dim/equipement.h"

namespace tessaro::dim {
namespace {

// Twelve monthly values for "ghi" and "t", used both in the project and for the sun hours passed
// to the sizing.
const Json METEO = {{"ghi", {4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4, 4.2, 4.4, 4.5, 4.5, 4.4}},
                    {"t", {26, 26.5, 26.5, 26.5, 26, 24, 23, 24, 25.5, 26, 26, 26}}};

// An array count of zero leaves the sizing to `proposerPompage`.
Json projetPompage(Json materiel) {
  return {{"systeme", "pompage"}, {"meteo", METEO}, {"champ", {{"n", 0}}}, {"materiel", std::move(materiel)}};
}

// Needs 10 kWp for a 2.2 kW pump. The drive is expected to be the generic one and large enough,
// with a smaller array equal to panel count times panel power. rfind(…, 0) == 0 checks that the
// text starts with the expected sentence.
TEST(DimPompage, LeChampSeLimiteAuxChainesDuVariateur) {
  const Json projet = projetPompage({{"panneau", "nv-f443"}, {"auto", true}});
  const Json& tsdata = donnees::integrees();
  const PropositionPompage pp = proposerPompage({projet, projet["materiel"], tsdata, besoins(projet), psh(METEO)}, 10, 2.2);
  ASSERT_NE(pp.p.onduleur, nullptr);
  EXPECT_EQ(txt(*pp.p.onduleur, "id"), VARIATEUR_GENERIQUE);
  EXPECT_FALSE(pp.variateurPetit);
  ASSERT_TRUE(pp.kwcLimite.has_value());
  EXPECT_LT(*pp.kwcLimite, 10);
  EXPECT_NEAR(*pp.kwcLimite, pp.p.nPan * num(*pp.p.panneau, "p") / 1000, 1e-9);
  EXPECT_EQ(pp.texteLimite.rfind(" Champ limité à " + nf0(*pp.kwcLimite) + " kWc : maximum que le variateur " +
                                     txt(*pp.p.onduleur, "mod") + " peut recevoir (10 kWc seraient nécessaires",
                                 0),
            0u)
      << pp.texteLimite;
  // The limited array wires without error on the drive.
  Equipement e;
  e.panneau = pp.p.panneau;
  e.onduleur = pp.p.onduleur;
  // Wiring the limited array on the chosen drive must report no string error.
  EXPECT_TRUE(chaines(projet, e, pp.p.nPan).erreurs.empty());
}

// Takes the last verified library panel whose current × 1.02 exceeds 12. In automatic mode it must
// be replaced by a panel under that limit, with panChange set.
TEST(DimPompage, UnPanneauTropFortPourLeVariateurEstRemplace) {
  const Json& tsdata = donnees::integrees();
  const Json* fort = nullptr;
  for (const Json& x : tsdata["PANNEAUX"])
    if (num(x, "imp") * 1.02 > 12 && fiable(x) == 0) fort = &x;
  ASSERT_NE(fort, nullptr);
  const Json projet = projetPompage({{"panneau", (*fort)["id"]}, {"auto", true}});
  const PropositionPompage pp = proposerPompage({projet, projet["materiel"], tsdata, besoins(projet), psh(METEO)}, 2.86, 2.2);
  ASSERT_NE(pp.p.panneau, nullptr);
  EXPECT_NE(pp.p.panneau, fort);
  EXPECT_LE(num(*pp.p.panneau, "imp") * 1.02, 12);
  EXPECT_TRUE(pp.p.panChange);
  // An imposed panel stays.
  const Json impose = projetPompage({{"panneau", (*fort)["id"]}, {"choix", {{"pan", "modele"}, {"ond", "auto"}}}});
  // With a "modele" panel choice, the strong panel is kept: the same record pointer is returned.
  EXPECT_EQ(proposerPompage({impose, impose["materiel"], tsdata, besoins(impose), psh(METEO)}, 2.86, 2.2).p.panneau, fort);
}

}  // namespace
}  // namespace tessaro::dim
