// The recalculation: the mounting follows the roof, only the settled sections travel back, and the
// call table entry answers {P, R, toasts}.

#include "coquille/recalcul.h"

#include <gtest/gtest.h>

#include "appel/appel.h"

namespace tessaro::coquille {
namespace {

TEST(Recalcul, LaPoseSuitLeToit) {
  struct Cas {
    const char* toit;
    const char* pose;
    const char* toitPrec;
    const char* poseAttendue;
    const char* toast;  // "" when none
  };
  const Cas cas[] = {
      {"sol", "surimpose", "2pans", "sol", ""},
      {"sol", "triangle", nullptr, "sol", ""},
      {"sol", "facade", "sol", "sol", ""},
      {"sol", "", "sol", "sol", ""},
      {"sol", "carport", "2pans", "carport", ""},  // a ground structure stays
      {"plat", "sol", "sol", "triangle", "Panneaux replacés sur la toiture (triangles inclinés sur la dalle)."},
      {"2pans", "sol", "sol", "surimpose", "Panneaux replacés sur la toiture (surimposés sur rails)."},
      {"2pans", "sol", "2pans", "sol", ""},   // the roof was not "sol" before: the choice stays
      {"2pans", "poteau", "sol", "poteau", ""},
  };
  for (const Cas& c : cas) {
    Json batiment = {{"toit", c.toit}};
    if (c.toitPrec != nullptr) batiment["_toitPrec"] = c.toitPrec;
    Json champ = {{"pose", c.pose}};
    std::vector<std::string> toasts;
    accorderPoseEtToit(batiment, champ, toasts);
    SCOPED_TRACE(std::string(c.toit) + " / " + c.pose);
    EXPECT_EQ(champ["pose"], c.poseAttendue);
    EXPECT_EQ(batiment["_toitPrec"], c.toit);
    if (*c.toast == '\0') {
      EXPECT_TRUE(toasts.empty());
    } else {
      EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
    }
  }
}

TEST(Recalcul, SeulesLesSectionsRegleesReviennent) {
  const Json projet = {{"nom", "Villa"},
                       {"meteo", {{"ghi", Json::array({4.6, 4.8})}}},
                       {"batiment", {{"toit", "sol"}, {"L", 12}}},
                       {"champ", {{"pose", "surimpose"}, {"incl", 15}}}};
  const Recalcul r = recalculer(projet, {});
  EXPECT_EQ(r.sections, (Json{{"batiment", {{"toit", "sol"}, {"L", 12}, {"_toitPrec", "sol"}}},
                              {"champ", {{"pose", "sol"}, {"incl", 15}}}}));
  EXPECT_EQ(r.R["notes"], Json::array());
  EXPECT_EQ(r.R["H"], (Json{{"min", 4.5}, {"moy", 4.5}, {"max", 4.5}}));  // fewer than 12 months: no weather
  EXPECT_TRUE(r.R["chaines"].is_null());  // no equipment section, no proposal, no strings
  // Without a building or a field, nothing is settled.
  EXPECT_EQ(recalculer(Json{{"nom", "x"}, {"champ", "pas un objet"}}, {}).sections, Json::object());
  EXPECT_EQ(recalculer(Json::array(), {}).sections, Json::object());
}

TEST(Recalcul, EntreeDeLaTableRendSectionsResultatsEtMessages) {
  const Json r = appelJson("TSApp.recalculer",
                           R"([{"nom":"Villa","besoins":[{"nom":"Lampe","w":9}],"batiment":{"toit":"plat","_toitPrec":"sol"},
                              "champ":{"pose":"sol","incl":15}}, {"avecEtude":true}])");
  ASSERT_FALSE(estErreur(r)) << r.dump();
  EXPECT_EQ(r["P"], (Json{{"batiment", {{"toit", "plat"}, {"_toitPrec", "plat"}}}, {"champ", {{"pose", "triangle"}, {"incl", 15}}}}));
  EXPECT_EQ(r["R"]["notes"], Json::array());
  EXPECT_EQ(r["R"]["B"]["Pmax"], 9);
  EXPECT_EQ(r["toasts"], (Json{"Panneaux replacés sur la toiture (triangles inclinés sur la dalle)."}));
  // Options may be left out; a project that is not an object is refused by name.
  EXPECT_FALSE(estErreur(appelJson("TSApp.recalculer", "[{}]")));
  EXPECT_EQ(texte(champ(appelJson("TSApp.recalculer", "[[1]]"), "erreur")),
            "TSApp.recalculer : l'argument 1 (P) doit être un objet");
}

// The later stages read the settled sections over the project's own; the hourly weather stays behind.
TEST(Recalcul, VueDuProjetSansLaSerieHoraire) {
  const Json P = {{"materiel", {{"nOnd", 1}}}, {"systeme", "hybride"}, {"rapport", {{"logo", "data:..."}}},
                  {"meteo", {{"lat", 4}, {"ghi", Json::array({4, 5})}, {"horaire", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})}}}};
  const Json vue = vueDuProjet(P, {{"materiel", {{"nOnd", 3}}}});
  EXPECT_EQ(vue["materiel"]["nOnd"], 3);
  EXPECT_EQ(vue["systeme"], "hybride");
  EXPECT_FALSE(vue.contains("rapport"));
  EXPECT_EQ(vue["meteo"], Json({{"lat", 4}, {"ghi", {4, 5}}}));
}

}  // namespace
}  // namespace tessaro::coquille
