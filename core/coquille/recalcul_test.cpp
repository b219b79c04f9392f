// The recalculation: the mounting follows the roof, only the settled sections travel back, and the
// call table entry answers {P, R, toasts}.

#include "coquille/recalcul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "appel/appel.h"
#include "moteur/moteur.h"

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

Json exemple() {
  std::ifstream f(std::string(TESSARO_DEPOT_DIR) + "/tests/donnees/exemple.tsolar");
  return analyserJson(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
}

bool contientNote(const Json& notes, const std::string& debut) {
  for (const Json& n : notes)
    if (texte(n).rfind(debut, 0) == 0) return true;
  return false;
}

// The page asks for the results without the engine's hourly series: the same results otherwise, from a
// fresh engine and from its cache.
TEST(Recalcul, SansLesSeriesHorairesDuMoteur) {
  const Json p = exemple();
  ASSERT_TRUE(p.is_object());
  OptionsRecalcul avec, sans;
  sans.series = false;
  const Json complet = recalculer(p, avec).R;
  ASSERT_TRUE(complet["moteur"]["hyb"]["soc"].is_array());
  for (int fois = 0; fois < 2; ++fois) {
    moteur::vider();
    if (fois == 1) recalculer(p, avec);  // the second time, the full result is in the cache
    Json leger = recalculer(p, sans).R;
    EXPECT_EQ(leger["moteur"], moteur::sansSeries(complet["moteur"]));
    leger.erase("moteur");
    Json attendu = complet;
    attendu.erase("moteur");
    EXPECT_EQ(leger, attendu);
  }
}

// The panel count each consumer of the results reads: the layout, the strings, the bill of materials,
// the proposal and the engine's array (kWp ÷ panel power).
struct Comptes {
  int poses, chaines, nomenclature, proposition, moteur;
};
Comptes comptes(Json R) {  // a copy: a missing member reads as null
  int nomenclature = 0;
  for (const Json& l : R["nomenclature"])
    if (texte(l["cat"]) == "Panneaux") nomenclature += static_cast<int>(nombre(l["q"], 0));
  const double p = nombre(R["pan"]["p"], 1);
  return {static_cast<int>(R["calepinage"]["panneaux"].size()), static_cast<int>(nombre(R["chaines"]["nPan"], -1)),
          nomenclature, static_cast<int>(nombre(R["prop"]["nPan"], -1)),
          static_cast<int>(std::lround(nombre(R["moteur"]["prod"]["kwc"], -1) * 1000 / p))};
}

// A roof that holds fewer panels than the strings wire: the strings, the bill of materials, the proposal
// and the engine all use the panels placed, and the note says so.
TEST(Recalcul, LeChampSeLimiteAuxPanneauxPoses) {
  const struct {
    double kwcImpose;
    int voulus;
  } cas[] = {{0, 14}, {30, 68}};
  for (const auto& c : cas) {
    Json projet = exemple();
    ASSERT_TRUE(projet.is_object());
    projet["champ"]["face"] = "sud";
    if (c.kwcImpose > 0) projet["kwcImpose"] = c.kwcImpose;
    const Recalcul r = recalculer(projet, {});
    const Comptes n = comptes(r.R);
    SCOPED_TRACE(c.kwcImpose);
    EXPECT_GT(n.poses, 0);
    EXPECT_LT(n.poses, c.voulus);
    EXPECT_EQ(n.chaines, n.poses);
    EXPECT_EQ(n.nomenclature, n.poses);
    EXPECT_EQ(n.proposition, n.poses);
    EXPECT_EQ(n.moteur, n.poses);
    EXPECT_NEAR(nombre(r.R["prop"]["kwc"], 0), n.poses * nombre(r.R["pan"]["p"], 0) / 1000, 1e-9);
    EXPECT_EQ(r.R["chaines"]["erreurs"], Json::array()) << r.R["chaines"].dump();
    EXPECT_TRUE(contientNote(r.R["notes"], "La toiture ne reçoit que " + std::to_string(n.poses) + " panneaux sur " +
                                               std::to_string(c.voulus) + " : agrandissez la surface"))
        << r.R["notes"].dump();
  }
}

// A ground field whose size is automatic grows until every panel is placed.
TEST(Recalcul, LeTerrainSAgranditPourPoserToutLeChamp) {
  Json projet = exemple();
  ASSERT_TRUE(projet.is_object());
  projet["batiment"] = {{"toit", "sol"}, {"L", 6}, {"l", 4}};
  projet["champ"]["pose"] = "sol";
  projet["kwcImpose"] = 30;
  const Recalcul r = recalculer(projet, {});
  const Comptes n = comptes(r.R);
  EXPECT_GE(n.poses, 60);
  EXPECT_EQ(n.chaines, n.poses);
  EXPECT_EQ(n.nomenclature, n.poses);
  EXPECT_EQ(n.moteur, n.poses);
  EXPECT_GT(nombre(r.sections["batiment"]["L"], 0), 6);
  EXPECT_TRUE(contientNote(r.R["notes"], "Terrain agrandi automatiquement de 6,0 × 4,0 m à ")) << r.R["notes"].dump();
  EXPECT_FALSE(contientNote(r.R["notes"], "La toiture ne reçoit que"));
}

// Solar pumping: the drive, panels and strings of the pumping sizing, the engine's pumping year, and the
// flag of a drive smaller than the pump.
TEST(Recalcul, LePompageEstDimensionneJusquAuMoteur) {
  Json projet = exemple();
  ASSERT_TRUE(projet.is_object());
  projet["systeme"] = "pompage";
  projet["besoins"] = Json::array();
  Recalcul r = recalculer(projet, {});  // not const: a missing member reads as null
  EXPECT_EQ(r.R["prop"]["onduleur"], "gen-vfd2k2");
  EXPECT_GT(nombre(r.R["prop"]["nPan"], 0), 0);
  EXPECT_TRUE(r.R["prop"]["batterie"].is_null());
  EXPECT_EQ(r.sections["materiel"]["onduleur"], "gen-vfd2k2");
  EXPECT_TRUE(r.sections["materiel"]["batterie"].is_null());
  EXPECT_EQ(r.R["chaines"]["erreurs"], Json::array()) << r.R["chaines"].dump();
  const Comptes n = comptes(r.R);
  EXPECT_EQ(n.chaines, n.poses);
  EXPECT_EQ(n.moteur, n.poses);
  EXPECT_GE(n.chaines * nombre(r.R["pan"]["p"], 0) / 1000, nombre(r.R["pomp"]["kwc"], 0) - 1e-9);
  EXPECT_TRUE(r.R["moteur"]["pomp"].is_object()) << r.R["moteur"].dump().substr(0, 400);
  EXPECT_GT(nombre(r.R["moteur"]["pomp"]["t"]["pompe"], 0), 0);
  EXPECT_EQ(r.R["pomp"]["variateurPetit"], false);

  projet["pompage"] = {{"q", 60}, {"hmt", 45}};  // 5,5 kW pump on the 2,2 kW drive
  Recalcul grand = recalculer(projet, {});
  EXPECT_EQ(grand.R["pompe"]["kw"], 5.5);
  EXPECT_EQ(grand.R["pomp"]["variateurPetit"], true);
}

// The later stages read the settled sections over the project's own; the hourly weather stays behind.
// The example with its loads removed: no proposal, the automatic equipment of the earlier sizing cleared,
// nothing in the bill of materials; an imposed peak power sizes again.
TEST(Recalcul, SansBesoinsRienNEstPropose) {
  Json projet = exemple();
  ASSERT_TRUE(projet.is_object());
  projet["besoins"] = Json::array();
  projet["materiel"]["onduleur"] = "co-3-6k-lp1";
  projet["materiel"]["batterie"] = "co-seg51";
  const Recalcul r = recalculer(projet, {});
  EXPECT_FALSE(r.R.contains("prop"));
  EXPECT_TRUE(r.R["ond"].is_null());
  EXPECT_TRUE(r.R["bat"].is_null());
  EXPECT_TRUE(r.sections["materiel"]["onduleur"].is_null());
  EXPECT_EQ(r.R["nomenclature"].size(), 0u);
  projet["kwcImpose"] = 3;
  const Recalcul impose = recalculer(projet, {});
  EXPECT_GT(nombre(impose.R["prop"]["nPan"], 0), 0);
  EXPECT_FALSE(impose.R["ond"].is_null());
}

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
