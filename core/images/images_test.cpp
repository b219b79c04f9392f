// Report images: the roof view's side choice, the top view's dimension lines, the room framing, the
// operation plate's moments and the layout plan.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "data/donnees.h"
#include "images/images.h"

namespace tessaro::images {
namespace {

constexpr double PI = 3.14159265358979323846;

// n panels of 1 × 2 m side by side from x = x0 on a roof at 3.5 m, their normals given.
Json rangee(int n, double x0 = -5, double nx = 0, double nz = 0.26) {
  Json liste = Json::array();
  for (int i = 0; i < n; ++i) {
    const double x = x0 + i;
    liste.push_back({{"pts", {{x, 3.5, -1}, {x + 1, 3.5, -1}, {x + 1, 3.8, 1}, {x, 3.8, 1}}},
                     {"centre", {x + 0.5, 3.65, 0}},
                     {"n", {nx, 0.97, nz}}});
  }
  return liste;
}

Json resultats(const Json& panneaux, int ns = 0, int nStr = 0) {
  return {{"calepinage", {{"panneaux", panneaux}, {"incl", 15}, {"az", 180}, {"rangees", 1}}},
          {"chaines", {{"ns", ns}, {"nStr", nStr}}}};
}

Json projet(Json obstacles = Json::array(), double lat = 5) {
  return {{"batiment", {{"toit", "2pans"}, {"L", 10}, {"l", 8}, {"h", 3}, {"rot", 0}}},
          {"site", {{"lat", lat}}},
          {"obstacles", std::move(obstacles)}};
}

double val(const Json& j, const char* cle) { return j[cle].get<double>(); }

TEST(ImagesCadrageToit, CoteChoisiSelonLesObstacles) {
  const Json R = resultats(rangee(10));
  const double yaw0 = 0;  // normals towards +z
  // Along the 0.62 rad line of sight, 8 m from the centre: a 6 m high tree pushes the camera to −0.62.
  const Json arbre = {{"type", "manguier"}, {"x", 8 * std::sin(0.62)}, {"z", 8 * std::cos(0.62)}, {"h", 6}, {"r", 1}};
  // The same tree behind the field (away from the camera) changes nothing.
  const Json derriere = {{"type", "manguier"}, {"x", 8 * std::sin(0.62)}, {"z", -8 * std::cos(0.62)}, {"h", 6}, {"r", 1}};
  struct Cas {
    const char* nom;
    Json obstacles;
    double decalage;
  };
  for (const Cas& c : {Cas{"sans obstacle", Json::array(), 0.62}, Cas{"arbre du côté +0,62", Json::array({arbre}), -0.62},
                       Cas{"arbre derrière le champ", Json::array({derriere}), 0.62}}) {
    const Json v = cadrageToit(projet(c.obstacles), R, donnees::integrees());
    EXPECT_DOUBLE_EQ(val(v, "yaw0"), yaw0) << c.nom;
    EXPECT_DOUBLE_EQ(val(v, "yaw"), yaw0 + c.decalage) << c.nom;
    EXPECT_DOUBLE_EQ(val(v, "pitch"), 0.5) << c.nom;
  }
}

TEST(ImagesCadrageToit, FaceAuxPanneauxOuSelonLHemisphere) {
  // Normals towards +x: the camera stands east of the field.
  EXPECT_NEAR(val(cadrageToit(projet(), resultats(rangee(4, -2, 0.26, 0)), Json()), "yaw0"), PI / 2, 1e-12);
  // Normals that cancel out on a site at latitude −4°: from yaw π; in the north, from 0.
  Json opposes = rangee(2, -1, 0, 0.26);
  opposes[1]["n"] = {0, 0.97, -0.26};
  EXPECT_DOUBLE_EQ(val(cadrageToit(projet(Json::array(), -4), resultats(opposes), Json()), "yaw"), PI + 0.62);
  EXPECT_DOUBLE_EQ(val(cadrageToit(projet(Json::array(), 4), resultats(opposes), Json()), "yaw"), 0.62);
}

TEST(ImagesCadrageToit, SansPanneauxCadreLeBatimentSeul) {
  Json P = projet();
  P["batiment"]["L"] = 30;
  P["batiment"]["l"] = 16;
  const Json v = cadrageToit(P, Json::object(), Json());
  const double rayon = std::hypot(30, 16) / 2;  // 17
  EXPECT_DOUBLE_EQ(val(v, "rayon"), rayon);
  EXPECT_NEAR(v["cible"][0].get<double>(), 0, 1e-12);
  EXPECT_NEAR(v["cible"][1].get<double>(), 1.8, 1e-12);  // aim at 0.6 × the building height
  EXPECT_NEAR(val(v, "dist"), rayon / std::tan(0.425) * 1.08 + 3, 1e-9);
  // A small ground-mounted field is framed alone, at least 4 m around, aimed at 0.8 m.
  Json sol = projet();
  sol["batiment"]["toit"] = "sol";
  const Json s = cadrageToit(sol, resultats(rangee(2, 20)), Json());
  EXPECT_DOUBLE_EQ(val(s, "rayon"), 4);
  EXPECT_NEAR(s["cible"][0].get<double>(), 21, 1e-12);
  EXPECT_NEAR(s["cible"][1].get<double>(), 0.8, 1e-12);
  EXPECT_DOUBLE_EQ(val(s, "pitch"), 0.42);
}

TEST(ImagesVueDessus, CotesDuBatimentEtDuChamp) {
  Json P = projet();
  P["batiment"]["rot"] = 90;  // 10 × 8 turned a quarter: 8 m along x, 10 m along z
  const Json v = vueDessus(P, resultats(rangee(6, -3)));
  const Json& c = v["cotes"];
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0]["texte"], "8,00 m");
  EXPECT_EQ(c[1]["texte"], "10,00 m");
  EXPECT_EQ(c[2]["texte"], "champ 6,00 m");
  EXPECT_EQ(c[3]["texte"], "champ 2,00 m");
  const double e = 0.54;  // 0.03 × (8 + 10)
  EXPECT_NEAR(c[0]["d"][2].get<double>(), 2.6 * e, 1e-12);
  EXPECT_NEAR(c[2]["d"][2].get<double>(), -1.6 * e, 1e-12);
  EXPECT_NEAR(c[0]["a"][1].get<double>(), 4.0, 1e-12);  // panel top 3.8 + 0.2
  EXPECT_NEAR(val(v, "dist"), 10 / 0.9 * 1.35 + 1, 1e-9);
  // Without panels: the building's two lines only, at its height + 0.2.
  const Json seul = vueDessus(projet(), Json::object());
  ASSERT_EQ(seul["cotes"].size(), 2u);
  EXPECT_NEAR(seul["cotes"][0]["a"][1].get<double>(), 3.2, 1e-12);
}

TEST(ImagesLocal, CadragesEtCotesDeFace) {
  const Json appareils = {{{"pos", {-0.5, 1.0, 0}}, {"w", 0.4}, {"h", 0.6}}, {{"pos", {0.6, 0.2, 0.1}}}};
  const Json v = cadrageLocal(appareils);
  // Box x −0.7…0.75, y 0.2…1.6, z 0…0.1: radius max(0.62 × 1.45, 1.4) / 2 + 0.25 = 0.95.
  EXPECT_NEAR(v["cible"][0].get<double>(), 0.025, 1e-12);
  EXPECT_NEAR(v["cible"][2].get<double>(), 0.15, 1e-12);
  EXPECT_NEAR(val(v, "dist"), std::max(2.0, 0.95 / std::tan(0.425) * 0.98), 1e-12);

  const Json boites = {{{"min", {0, 0.5, 0}}, {"max", {0.4235, 1.2, 0.2}}},   // dimensioned
                       {{"min", {0.5, 0.5, 0}}, {"max", {0.55, 1.0, 0.1}}},    // 5 cm wide: skipped
                       {{"min", {-1, -0.2, 0}}, {"max", {-0.5, 0.3, 0.1}}}};  // below the floor: skipped
  const Json f = vueFaceLocal(boites);
  ASSERT_EQ(f["cotes"].size(), 2u);
  EXPECT_EQ(f["cotes"][0]["texte"], "424 mm");
  EXPECT_EQ(f["cotes"][1]["texte"], "700 mm");
  EXPECT_NEAR(val(f, "dist"), std::max(1.4 / 0.9, 1.55 / 1.44) * 1.22 + 0.15, 1e-12);
}

// A typical day: PV bell from 7 to 17 h, a constant 300 W load, grid supply on the given hours.
Json journee(std::initializer_list<int> reseau, double groupe = 0) {
  Json h = Json::array();
  for (int i = 0; i < 24; ++i) {
    const double pv = i >= 7 && i <= 17 ? 1000 - 40 * (i - 12) * (i - 12) : 0;
    h.push_back({{"h", i}, {"pv", pv}, {"conso", 300}, {"soc", 0.5}, {"reseau", 0}, {"groupe", 0}, {"perdu", 0}});
  }
  for (int i : reseau) {
    h[static_cast<std::size_t>(i)]["reseau"] = 400;
    h[static_cast<std::size_t>(i)]["groupe"] = groupe;
  }
  return {{"sim", {{"heures", h}}}};
}

TEST(ImagesMoments, MidiSoireeEtRelais) {
  struct Cas {
    const char* nom;
    Json R;
    int relais;
    const char* titre;
  };
  for (const Cas& c : {Cas{"réseau de 7 à 17 h", journee({7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}), 17, "Relais du réseau"},
                       Cas{"avant 6 h puis le soir", journee({21, 4, 5}), 4, "Relais du réseau"},
                       Cas{"après 18 h seulement", journee({18, 19, 22}), 19, "Relais du réseau"},
                       Cas{"groupe plus fort", journee({2}, 900), 2, "Relais du groupe électrogène"},
                       Cas{"sans appoint", journee({}), 3, "Nuit"}}) {
    const Json m = moments(Json::object(), c.R);
    ASSERT_EQ(m.size(), 3u) << c.nom;
    EXPECT_EQ(m[0]["h"], 12) << c.nom;
    EXPECT_EQ(m[1]["h"], 20) << c.nom;
    EXPECT_EQ(m[2]["h"], c.relais) << c.nom;
    EXPECT_EQ(m[2]["titre"], c.titre) << c.nom;
  }
  // Midday moves only for a strictly higher production.
  Json R = journee({});
  R["sim"]["heures"][13]["pv"] = 1000;
  EXPECT_EQ(moments(Json::object(), R)[0]["h"], 12);
  R["sim"]["heures"][10]["pv"] = 1001;
  EXPECT_EQ(moments(Json::object(), R)[0]["h"], 10);
  // No typical day, no moments.
  EXPECT_TRUE(moments(Json::object(), Json::object()).empty());
}

TEST(ImagesMoments, TexteDeLHeure) {
  Json R = journee({4});
  R["sim"]["heures"][12]["perdu"] = 100;
  R["sim"]["heures"][12]["pv"] = 2415.6;
  const Json m = moments(Json::object(), R);
  // 2 415,6 − 300 − 100 → charge of 2 016 W; at 20 h the load empties the battery; at 4 h the grid
  // covers the load and charges 100 W.
  EXPECT_EQ(m[0]["texte"], "Production PV 2\u202f416 W · consommation 300 W · batteries : charge 2\u202f016 W, état de charge 50 %");
  EXPECT_EQ(m[1]["texte"], "Production PV 0 W · consommation 300 W · batteries : décharge 300 W, état de charge 50 %");
  EXPECT_EQ(m[2]["texte"],
            "Production PV 0 W · consommation 300 W · batteries : charge 100 W, état de charge 50 % · réseau 400 W");
  R["sim"]["heures"][20]["conso"] = 20;
  EXPECT_EQ(moments(Json::object(), R)[1]["texte"],
            "Production PV 0 W · consommation 20 W · batteries : au repos, état de charge 50 %");
}

std::size_t compter(const std::string& texte, const std::string& motif) {
  const std::regex re(motif);
  return static_cast<std::size_t>(std::distance(std::sregex_iterator(texte.begin(), texte.end(), re), std::sregex_iterator()));
}

TEST(ImagesPlan, QuatorzeChainesDouzeEnLegende) {
  const std::string svg = planCalepinage(projet(), resultats(rangee(28, -14), 2, 14), donnees::integrees());
  EXPECT_EQ(compter(svg, "Chaîne C\\d+ \\(2 en série\\)"), 12u);
  EXPECT_NE(svg.find("Chaîne C12 (2 en série)"), std::string::npos);
  EXPECT_EQ(svg.find("Chaîne C13"), std::string::npos);
  EXPECT_EQ(compter(svg, "class=\"marque\"[^>]*>C\\d+</text>"), 14u);
  EXPECT_NE(svg.find(">C14</text>"), std::string::npos);
  // String 9 reuses the first colour: panels 16 and 17 are outlined like panels 0 and 1.
  EXPECT_EQ(compter(svg, "stroke=\"#1f4e79\" stroke-width=\"2\"/>"), 4u + 2u);  // 4 panels, swatches C1 and C9
  EXPECT_NE(svg.find("28 panneaux"), std::string::npos);
  EXPECT_NE(svg.find("Inclinaison 15,0° · orientation 180° (0° = nord) · 1 rangée(s)"), std::string::npos);
}

TEST(ImagesPlan, SansPanneauxRien) {
  EXPECT_EQ(planCalepinage(projet(), Json::object(), Json()), "");
  EXPECT_EQ(planCalepinage(projet(), resultats(Json::array()), Json()), "");
}

TEST(ImagesPlan, CotesObstaclesEtChampAuSol) {
  // A panel string shorter than its place: the panels past the strings are grey.
  const Json R = resultats(rangee(6, -3), 4, 1);
  const Json proche = {{"type", "cheminee"}, {"x", 4}, {"z", 2}};
  const Json loin = {{"type", "manguier"}, {"x", 60}, {"z", 0}};
  const std::string svg = planCalepinage(projet(Json::array({proche, loin})), R, donnees::integrees());
  EXPECT_NE(svg.find("Bâtiment 10,00 m"), std::string::npos);
  EXPECT_NE(svg.find("Bâtiment 8,00 m"), std::string::npos);
  EXPECT_NE(svg.find("Champ 6,00 m"), std::string::npos);
  EXPECT_NE(svg.find("Champ 2,00 m"), std::string::npos);
  EXPECT_EQ(compter(svg, "marker-start=\"url\\(#fleche\\)\""), 4u);
  EXPECT_EQ(compter(svg, "stroke=\"#555\" stroke-width=\"2\""), 2u);
  EXPECT_EQ(compter(svg, "stroke-dasharray=\"4 3\""), 2u);  // the chimney (a square) and its legend line
  EXPECT_NE(svg.find(">Obstacle</text>"), std::string::npos);

  Json sol = projet(Json::array({loin}));
  sol["batiment"]["toit"] = "sol";
  const std::string auSol = planCalepinage(sol, R, donnees::integrees());
  EXPECT_EQ(auSol.find("#eef0f2"), std::string::npos);
  EXPECT_EQ(auSol.find("Bâtiment"), std::string::npos);
  EXPECT_EQ(auSol.find("Obstacle"), std::string::npos);
  // The field alone fills the drawing: 6 m over 660 units wide, 2 m deep → k = min(110, 240) = 110.
  EXPECT_NE(auSol.find("<polygon points=\"80,80 190,80 190,300 80,300\""), std::string::npos);
}

}  // namespace
}  // namespace tessaro::images
