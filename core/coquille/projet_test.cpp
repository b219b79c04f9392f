// The project document as the application reads it: a partial file over the defaults of its system.

#include "coquille/projet.h"

#include <gtest/gtest.h>

#include "coquille/recalcul.h"

namespace tessaro::coquille {
namespace {

// Only the site, its weather and the needs, as a user would write a project by hand.
Json projetPartiel() {
  return Json{{"app", "Tessaro 3D Solar"},
              {"systeme", "hybride"},
              {"site", {{"lat", -4.325}, {"lon", 15.322}}},
              {"meteo", {{"ghi", {4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4.0, 4.2, 4.4, 4.5, 4.5, 4.4}},
                         {"t", {26, 26.5, 26.5, 26.5, 26, 24, 23, 24, 25.5, 26, 26, 26}}}},
              {"besoins", {{{"nom", "Lampe LED"}, {"w", 9}, {"h", 5}, {"qte", 10}},
                           {{"nom", "Réfrigérateur"}, {"w", 250}, {"h", 12}, {"qte", 1}}}}};
}

TEST(Projet, UnFichierPartielPrendLesSectionsParDefautDeSonSysteme) {
  const Json p = recouvrir(Json{{"systeme", "autonome"}, {"nom", "Ancien"}, {"champ", {{"incl", 20}}}}, "2025-03-01");
  EXPECT_EQ(p["systeme"], "autonome");
  EXPECT_EQ(p["nom"], "Ancien");
  EXPECT_EQ(p["date"], "2025-03-01");
  EXPECT_EQ(p["champ"], (Json{{"incl", 20}})) << "a section of the file replaces the default section whole";
  EXPECT_EQ(p["equipements"], (Json{{"position", "mur"}, {"mur", "ouest"}, {"decal", 0}}));
  EXPECT_EQ(p["materiel"]["panneau"], "nv-f443");
  EXPECT_EQ(p["eco"]["snel"], 0.12);
  EXPECT_EQ(p["app"], "Tessaro 3D Solar");
  // The file's own date stays; an unknown system gives a new hybrid document but keeps the file's value.
  EXPECT_EQ(recouvrir(Json{{"date", "2020-01-01"}}, "2025-03-01")["date"], "2020-01-01");
  EXPECT_EQ(nouveauProjet("inconnu", "2025-03-01")["systeme"], "hybride");
  EXPECT_EQ(nouveauProjet("pompage", "2025-03-01")["pompage"], (Json{{"q", 20}, {"hmt", 45}, {"puits", 60}}));
  EXPECT_EQ(recouvrir(Json::array({1}), "2025-03-01"), Json::array({1}));
}

// A project holding only its site and needs is sized as the page sizes it once opened.
TEST(Projet, UnProjetPartielSeDimensionneCommeUnProjetOuvert) {
  const Recalcul brut = recalculer(projetPartiel(), {});
  EXPECT_TRUE(brut.R["chaines"].is_null()) << "without the equipment section nothing is sized";
  const Recalcul r = recalculer(recouvrir(projetPartiel(), "2025-03-01"), {});
  EXPECT_GT(r.R["prop"]["nPan"].get<double>(), 0);
  EXPECT_GT(r.R["chaines"]["nPan"].get<double>(), 0);
  EXPECT_TRUE(r.R["nomenclature"].is_array() && !r.R["nomenclature"].empty());
  EXPECT_TRUE(r.R["moteur"].is_object());
}

// The engine simulates the same shading whichever screen asked for the results: the study runs whenever
// the engine runs; the engine's results carry the caller's date, and its checks join the notes.
TEST(Projet, LeMoteurRecoitLeMemeOmbrageEtLaDateDeLAppelant) {
  Json p = recouvrir(projetPartiel(), "2025-03-01");
  p["obstacles"] = Json::array({{{"type", "manguier"}, {"x", 4}, {"z", -6}, {"rot", 0}}});
  p["autonomieH"] = 12;  // an hour-by-hour proof of 12 hours of autonomy
  OptionsRecalcul sansEtude;
  sansEtude.date = "2025-03-01T10:00:00.000Z";
  const Recalcul r = recalculer(p, sansEtude);
  ASSERT_TRUE(r.R["moteur"].is_object());
  EXPECT_TRUE(r.R["etude"].is_object());
  EXPECT_EQ(r.R["moteur"]["date"], "2025-03-01T10:00:00.000Z");
  OptionsRecalcul avecEtude;
  avecEtude.avecEtude = true;
  avecEtude.date = "2025-03-02";
  const Recalcul e = recalculer(p, avecEtude);
  EXPECT_EQ(e.R["moteur"]["prod"]["eGrid"], r.R["moteur"]["prod"]["eGrid"]);
  EXPECT_EQ(e.R["moteur"]["date"], "2025-03-02") << "a cached result takes the caller's date";
  bool preuve = false;
  for (const Json& n : r.R["notes"])
    preuve |= n.get<std::string>().rfind("Autonomie demandée", 0) == 0;
  EXPECT_TRUE(preuve) << r.R["notes"].dump();
}

}  // namespace
}  // namespace tessaro::coquille
