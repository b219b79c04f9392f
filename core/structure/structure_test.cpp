// Ground-mounted steel structure: the geometry of a truss, trusses per table, the 6 m bar packing,
// concrete and bolts, the bill of materials it replaces, and the sheet and drawings.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "structure/structure.h"

namespace tessaro::structure {
namespace {

// A ground field of 2 094 × 1 038 mm panels tilted 10°, with the given rows [panels, length m].
Json projet(bool portrait = true, const char* pose = "sol") {
  return {{"champ", {{"pose", pose}, {"portrait", portrait}, {"incl", 10}}}, {"batiment", {{"toit", "sol"}}},
          {"site", {{"lat", -4.3}}}};
}
Json resultats(std::initializer_list<std::pair<int, double>> rangees) {
  Json info = Json::array();
  for (const auto& [n, L] : rangees) info.push_back({{"n", n}, {"long", L}});
  return {{"pan", {{"L", 2094}, {"l", 1038}}},
          {"calepinage", {{"rangeesInfo", info}, {"inclRangee", 10}, {"pitch", 2.36}}},
          {"nomenclature",
           Json::array({{{"cat", "Structure"}, {"nom", "Rail de montage aluminium"}, {"q", 20}, {"u", "pce"}, {"dim", ""}},
                        {{"cat", "Structure"}, {"nom", "Éclisse de raccord de rail"}, {"q", 8}, {"u", "pce"}, {"dim", ""}},
                        {{"cat", "Structure"}, {"nom", "Pince d'extrémité"}, {"q", 4}, {"u", "pce"}, {"dim", ""}},
                        {{"cat", "Structure"}, {"nom", "Poteau acier galvanisé"}, {"q", 10}, {"u", "pce"}, {"dim", ""}},
                        {{"cat", "Structure"}, {"nom", "Fondation béton (plot)"}, {"q", 10}, {"u", "pce"}, {"dim", ""}},
                        {{"cat", "Terre"}, {"nom", "Piquet de terre"}, {"q", 1}, {"u", "pce"}, {"dim", ""}}})}};
}

// One table of 5 panels, 10.6 m long, so every geometric value below comes from a single truss
// with a = 0.419 m and b = 1.675 m along the 2.094 m portrait panel.
TEST(StructureAuSol, GeometrieDUneFermeALaMain) {
  const Json s = calcul(projet(), resultats({{5, 10.6}}));
  // a = 0,2 × 2,094 = 0,419 ; b = 1,675 ; sin 10° = 0,17365 ; cos 10° = 0,98481.
  EXPECT_DOUBLE_EQ(s["Dp"].get<double>(), 2.09);
  EXPECT_DOUBLE_EQ(s["hA"].get<double>(), 0.77);  // 0,80 + 0,419 × 0,17365 − 0,10
  EXPECT_DOUBLE_EQ(s["hB"].get<double>(), 0.99);  // 0,80 + 1,675 × 0,17365 − 0,10
  // 1.2564 is b − a = 1.675 − 0.419, the rafter length between the two post heads; its horizontal
  // projection is the post spacing.
  EXPECT_DOUBLE_EQ(s["dx"].get<double>(), 1.24);  // 1,2564 × 0,98481
  EXPECT_DOUBLE_EQ(s["coupes"]["arba"].get<double>(), 1.46);  // 1,2564 + 0,20
  // Each post is its visible height plus 0.60 m set in concrete, as the cut list in the bill of
  // materials states: 0.77 + 0.60 = 1.37 and 0.99 + 0.60 = 1.59.
  EXPECT_DOUBLE_EQ(s["coupes"]["poteauAvant"].get<double>(), 1.37);
  EXPECT_DOUBLE_EQ(s["coupes"]["poteauArriere"].get<double>(), 1.59);
  EXPECT_DOUBLE_EQ(s["coupes"]["diag"].get<double>(), 0.92);  // √(0,62² + 0,68²)
  // 0.80 + 2.094 × 0.17365 = 1.1636, rounded to the centimetre.
  EXPECT_DOUBLE_EQ(s["bordHaut"].get<double>(), 1.16);
  // 2.36 − 2.0622 = 0.2978, so the walkway rounds to 0.30 m.
  EXPECT_DOUBLE_EQ(s["allee"].get<double>(), 0.30);  // pas 2,36 − 2,094 × cos 10°
  // Landscape panels use the panel's width up the slope.
  EXPECT_DOUBLE_EQ(calcul(projet(false), resultats({{5, 10.6}}))["Dp"].get<double>(), 1.04);
}

TEST(StructureAuSol, FermesParTable) {
  struct Cas {
    double L;
    int fermes;
    double ecart;
  };
  // The expected spacings equal (L − 0.60) ÷ (fermes − 1): 1.5 gives 0.9 with 2 trusses, 10.01 ÷ 6
  // = 1.67 for 10.61 m. At 10.6 m the spacing is exactly 2.0 m with 6 trusses, and one more
  // centimetre forces a seventh.
  for (const Cas& c : {Cas{1.5, 2, 0.9}, Cas{10.6, 6, 2.0}, Cas{10.61, 7, 1.67}, Cas{2.6, 2, 2.0}}) {
    const Json t = calcul(projet(), resultats({{4, c.L}}))["tables"][0];
    EXPECT_EQ(t["fermes"].get<int>(), c.fermes) << c.L;
    EXPECT_DOUBLE_EQ(t["ecart"].get<double>(), c.ecart) << c.L;
    // The purlin runs 0.10 m longer than the table it carries, whatever the truss count.
    EXPECT_DOUBLE_EQ(t["panne"].get<double>(), c.L + 0.10) << c.L;
  }
}

TEST(StructureAuSol, BarresDeSixMetres) {
  struct Cas {
    std::vector<double> pieces;
    int barres;
    double chute;
  };
  // For 12.4 m, two whole bars cover 12 m. The 0.4 m rest is packed after 3.0 and 2.0 in a third
  // bar, 3 + 2 + 0.4 plus saw margins, leaving 0.6 m. Offcuts for two 3.0 pieces are 2 × 6 − 6 =
  // 6.0 because they must go in separate bars.
  const Cas cas[] = {
      {{12.4, 3.0, 2.0}, 3, 0.6},  // two whole bars, the 0,4 m rest shares a bar with the others
      {{12.005}, 2, 0},            // a rest of 5 mm is dropped
      {{3.0, 3.0}, 2, 6.0},        // 3 + 3 + 5 mm of saw do not fit in 6 m
      {{2.9, 3.0}, 1, 0.1},
      {{}, 0, 0},
  };
  for (const Cas& c : cas) {
    const Decoupe d = decoupe(c.pieces);
    EXPECT_EQ(d.barres, c.barres) << c.pieces.size();
    // Offcuts are sums of doubles, so they are compared with a tolerance rather than exactly.
    EXPECT_NEAR(d.chute, c.chute, 1e-9) << c.pieces.size();
  }
}

TEST(StructureAuSol, BetonBoulonsEtNomenclature) {
  // Three tables: two of 10.6 m with 6 trusses each and one of 2.2 m with 2.
  Json R = resultats({{5, 10.6}, {5, 10.6}, {1, 2.2}});
  appliquer(projet(), R);
  const Json& s = R["structure"];
  // 6 + 6 + 2 trusses, two footings each; 0,10984 m³ of concrete per footing.
  EXPECT_EQ(s["totaux"]["fermes"].get<int>(), 14);
  EXPECT_EQ(s["beton"]["plots"].get<int>(), 28);
  EXPECT_DOUBLE_EQ(s["beton"]["m3"].get<double>(), 3.08);
  // 28 footings × 0.10984 m³ = 3.0755 m³. That gives 3.08 when rounded for display, while the sack
  // count uses 3.075 × 350 ÷ 50 = 21.5, rounded up.
  EXPECT_EQ(s["beton"]["sacs"].get<int>(), 22);  // ceil(3,075 × 350 ÷ 50)
  // Eight M10 bolts per truss plus eight per table: 112 + 24.
  EXPECT_EQ(s["boulons"]["M10"].get<int>(), 14 * 8 + 3 * 8);
  EXPECT_EQ(s["boulons"]["M8"].get<int>(), 44);

  // The generic rails, splices, posts and footings are gone, the clamps and other categories stay.
  std::vector<std::string> noms;
  for (const Json& l : R["nomenclature"]) noms.push_back(std::string(texte(l["nom"])));
  EXPECT_EQ(noms.front(), "Poteaux – Tube carré 60 × 60 × 3 mm galvanisé");
  for (const char* parti : {"Rail de montage aluminium", "Éclisse de raccord de rail", "Poteau acier galvanisé", "Fondation béton (plot)"})
    EXPECT_EQ(std::count(noms.begin(), noms.end(), parti), 0) << parti;
  for (const char* reste : {"Pince d'extrémité", "Piquet de terre", "Béton des plots (dosé à 350 kg/m³)", "Ciment (sacs de 50 kg)"})
    EXPECT_EQ(std::count(noms.begin(), noms.end(), reste), 1) << reste;
  EXPECT_EQ(texte(R["nomenclature"][0]["dim"]), "14 avant de 137 cm et 14 arrière de 159 cm (dont 60 cm scellés) → 8 barres de 6 m");
  // The quantity counts every post, front and rear: 14 + 14.
  EXPECT_EQ(R["nomenclature"][0]["q"].get<double>(), 28);
}

TEST(StructureAuSol, RienHorsDuSol) {
  Json surToit = projet(true, "surimpose");
  surToit["batiment"]["toit"] = "2pans";
  // An empty project also counts as not on the ground, and R must come back identical, bill of
  // materials included.
  for (const Json& P : {surToit, Json::object()}) {
    Json R = resultats({{5, 10.6}});
    const Json avant = R;
    appliquer(P, R);
    EXPECT_EQ(R, avant);
  }
  EXPECT_TRUE(calcul(projet(), Json{{"pan", {{"L", 2094}, {"l", 1038}}}}).is_null()) << "no layout rows";
  // A triangle mounting still counts as on the ground when the roof is "sol", as set by projet().
  EXPECT_TRUE(auSol(projet(true, "triangle")));
  EXPECT_FALSE(auSol(Json{{"champ", {{"pose", "triangle"}}}, {"batiment", {{"toit", "plat"}}}}));
}

TEST(StructureAuSol, FicheEtDessins) {
  const Json s = calcul(projet(), resultats({{5, 10.6}, {2, 4.4}}));
  // Latitude −4.3 is south of the equator, so the setting out faces north; 45 faces south. The
  // second sheet is built for the dossier.
  const std::string sud = fiche(s, -4.3, false), nord = fiche(s, 45, true);
  EXPECT_NE(sud.find("orientée plein nord"), std::string::npos);
  EXPECT_NE(nord.find("orientée plein sud"), std::string::npos);
  EXPECT_NE(sud.find("data-act=\"st133svg\""), std::string::npos);
  EXPECT_EQ(nord.find("data-act"), std::string::npos) << "the dossier's sheet has no button";
  // 7 panels is 5 + 2. The 4.4 m table needs 3 trusses, since (4.4 − 0.60) ÷ 2 = 1.9 ≤ 2, giving 6
  // + 3 = 9 trusses, 18 footings and 9 × 8 + 2 × 8 = 88 M10 bolts.
  EXPECT_NE(sud.find("2 table(s), 7 panneaux en portrait, inclinaison 10°, bord bas à 80 cm et bord haut à 116 cm du sol ; "
                     "9 fermes, 18 plots et 88 boulons M10."),
            std::string::npos)
      << sud.substr(0, 400);
  EXPECT_NE(sud.find("Pannes (tables de 5 panneaux, 6 fermes)"), std::string::npos);
  const std::string ferme = svgFerme(s);
  for (const char* t : {"h avant 77 cm", "h arrière 99 cm", "entraxe 124 cm", "fouille 80 cm", "inclinaison 10°",
                        "Coupe d'une ferme (vue de côté) – cotes en cm", "Terrain naturel"})
    EXPECT_NE(ferme.find(t), std::string::npos) << t;
  // 10.6 m is printed in centimetres with a narrow no-break space as the thousands separator.
  EXPECT_NE(svgTable(s).find("Table la plus longue (vue de dessus) : 5 panneaux, 1\u202F060 cm – 6 fermes tous les 200 cm"),
            std::string::npos)
      << svgTable(s).substr(0, 600);
  // A null structure, as calcul returns off the ground, yields an empty sheet.
  EXPECT_EQ(fiche(Json(), 0, false), "");
}

}  // namespace
}  // namespace tessaro::structure
