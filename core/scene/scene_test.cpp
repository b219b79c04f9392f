// Scene geometry: roof faces, panel layout, obstacle volumes, equipment place, and the yearly shading
// study with its key.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "appel/appel.h"
#include "data/donnees.h"
#include "scene/calepinage.h"
#include "scene/emplacements.h"
#include "scene/etude.h"
#include "scene/faces.h"
#include "scene/volumes.h"
#include "soleil/angles.h"

namespace tessaro::scene {
namespace {

using calc::scalaire;

// Every test reads the same built-in library.
const Json& bib() { return donnees::integrees(); }

// A two-slope 12 × 9 m house at Kinshasa's longitude, latitude 10° N, with a 2,278 × 1,134 mm panel.
Json projet() {
  return Json::parse(R"({
    "site": {"lat": 10, "lon": 15.3, "modele": "cite"},
    "meteo": {"lat": 10, "lon": 15.3,
              "ghi": [5.6, 6.1, 6.3, 6.0, 5.5, 5.0, 4.6, 4.5, 4.9, 5.2, 5.5, 5.5],
              "t": [26, 28, 30, 31, 30, 28, 26, 26, 27, 28, 27, 26],
              "tmax": [33, 35, 37, 37, 35, 32, 30, 30, 31, 33, 34, 33],
              "tmin": [19, 21, 24, 25, 25, 23, 22, 22, 22, 22, 21, 19]},
    "batiment": {"toit": "2pans", "L": 12, "l": 9, "h": 3.2, "pente": 15, "rot": 0, "couverture": "tole"},
    "champ": {"pose": "surimpose", "face": "auto", "incl": 15, "az": 0, "portrait": true, "marge": 0.4,
              "espacement": 0.02, "n": 0, "rangeeEcart": 0},
    "obstacles": [],
    "materiel": {"panneau": "nv-f550"},
    "equipements": {"position": "mur", "mur": "ouest", "decal": 0}
  })");
}

// A 20 × 10 m ground field.
Json champAuSol() {
  // Tilt 0 asks for the recommended tilt on the 20 × 10 m ground field.
  Json P = projet();
  P["batiment"]["toit"] = "sol";
  P["batiment"]["L"] = 20;
  P["batiment"]["l"] = 10;
  P["champ"]["pose"] = "sol";
  P["champ"]["incl"] = 0;
  return P;
}

// Lays out up to voulu panels of the project's panel.
Calepinage poser(const Json& P, int voulu) {
  return calepinage(P, voulu, panneauDuProjet(P, bib()), bib());
}

double norme(const Vecteur3& v) { return std::sqrt(scalaire(v, v)); }

// ---- Layout ----------------------------------------------------------------------------------------

struct CasCapacite {
  const char* nom;
  Json P;
  int capacite;
  int colonnes;  // per face, or per full row
  int rangees;   // per face, or rows the surface takes
};

// Portrait: 9 × 1.134 + 8 × 0.02 = 10.37 m of the 12 m length in one row per side, and 2 × 9 = 18.
// Landscape: 4 columns × 3 rows per side, 24. Hipped: one panel per side. Ground: 16 columns × 3
// rows = 48.
TEST(Calepinage, CapaciteDesSurfaces) {
  Json paysage = projet();
  paysage["champ"]["portrait"] = false;
  Json croupe = projet();
  croupe["batiment"]["toit"] = "4pans";  // each side keeps L − l = 3 m
  // Expected columns and rows are checked on every face of each case.
  const CasCapacite cas[] = {
      {"deux pans, portrait", projet(), 18, 9, 1},
      {"deux pans, paysage", paysage, 24, 4, 3},
      {"quatre pans", croupe, 2, 1, 1},
      {"champ au sol 20 × 10 m", champAuSol(), 48, 16, 3},
  };
  for (const CasCapacite& c : cas) {
    SCOPED_TRACE(c.nom);
    const Calepinage k = poser(c.P, 1000);
    EXPECT_EQ(k.capacite, c.capacite);
    EXPECT_EQ(static_cast<int>(k.panneaux.size()), c.capacite);
    for (const FaceCalepinee& f : k.faces) {
      EXPECT_EQ(f.colonnes, c.colonnes);
      EXPECT_EQ(f.rangees, c.rangees);
    }
  }
}

// Latitude 10° N: recommended tilt max(10, round(9)) = 10° facing south; the pitch is the larger of the
// projected length + 0.3 m (2.2434 + 0.3) and the winter-solstice spacing (2.537 m).
TEST(Calepinage, RangeesAuSol) {
  const Calepinage k = poser(champAuSol(), 1000);
  EXPECT_TRUE(k.enRangees);
  // 2.278 × cos 10° ≈ 2.2434, plus 0.3 gives ≈ 2.5434, which exceeds 2.537, so that term sets the
  // pitch.
  EXPECT_NEAR(k.pitch, 2.278 * std::cos(10 * pi / 180) + 0.3, 1e-9);
  EXPECT_NEAR(k.pitch, 2.543, 5e-4);
  EXPECT_EQ(k.inclRangee, 10);
  EXPECT_EQ(k.az, 180);
  EXPECT_EQ(k.note, "écart entre rangées 2,54 m (sans ombre au solstice de 10 h à 14 h)");
  ASSERT_EQ(k.rangeesInfo.size(), 3u);
  // A full row is 16 panel widths plus 15 gaps: 18.144 + 0.3 = 18.444 m.
  EXPECT_NEAR(k.rangeesInfo[0].longueur, 16 * 1.134 + 15 * 0.02, 1e-9);
  for (const PanneauCalepine& p : k.panneaux) {
    EXPECT_NEAR(p.incl, 10, 1e-9);
    EXPECT_NEAR(p.az, 180, 1e-9);
    // 0.8 m is the height of the "sol" mounting.
    EXPECT_NEAR(p.haut, 0.8, 1e-12);  // "sol" mounting height
    EXPECT_NEAR(std::min({p.pts[0].y, p.pts[1].y, p.pts[2].y, p.pts[3].y}), 0.8, 1e-9);
  }
}

// Every panel: its sides have the panel's size, its corners turn counter-clockwise seen from the front,
// its centre is the midpoint of corners 0 and 2, and on a roof it floats 12 cm above the covering.
TEST(Calepinage, GeometrieDesPanneaux) {
  const Json P = projet();
  const Calepinage k = poser(P, 1000);
  const std::vector<Face> liste = faces(lireBatiment(P), lireReglagesChamp(P));
  for (const PanneauCalepine& p : k.panneaux) {
    SCOPED_TRACE(p.id);
    // a runs along the 1.134 m width and h along the 2.278 m height. A positive (a × h)·n means
    // the corners run counter-clockwise seen from the front.
    const Vecteur3 a = p.pts[1] - p.pts[0], h = p.pts[3] - p.pts[0];
    EXPECT_NEAR(norme(a), 1.134, 1e-9);
    EXPECT_NEAR(norme(h), 2.278, 1e-9);
    EXPECT_GT(scalaire(vectoriel(a, h), p.n), 0);
    EXPECT_NEAR(norme(p.centre - 0.5 * (p.pts[0] + p.pts[2])), 0, 1e-12);
    // faces() returns the north side first, so an azimuth near 0 selects index 0 and any other
    // selects the south side.
    const Face& f = p.az < 90 || p.az > 270 ? liste[0] : liste[1];
    // Corner 0 must lie 0.12 m above its face plane, measured along the face normal.
    EXPECT_NEAR(scalaire(p.pts[0] - f.origine, f.n), 0.12, 1e-9);
    EXPECT_NEAR(p.incl, 15, 1e-9);
  }
  // Northern hemisphere: the south side is filled first.
  EXPECT_EQ(k.panneaux.front().id, "P1");
  EXPECT_NEAR(k.panneaux.front().az, 180, 1e-9);
  EXPECT_NEAR(k.panneaux.back().az, 0, 1e-9);
  EXPECT_EQ(k.rangeesInfo.front().face, "sud");
}

TEST(Calepinage, FaceChoisieEtHemisphereSud) {
  Json sud = projet();
  sud["site"]["lat"] = -4.3;
  // At latitude −4.3 the equator lies north, so the north side (azimuth 0) is chosen.
  const Calepinage a = poser(sud, 5);
  ASSERT_EQ(a.panneaux.size(), 5u);
  EXPECT_NEAR(a.az, 0, 1e-9);  // towards the equator: the north side

  Json choix = projet();
  choix["champ"]["face"] = "nord";
  const Calepinage b = poser(choix, 1000);
  // Forcing "nord" keeps one face and its 9 portrait panels.
  EXPECT_EQ(b.capacite, 9);
  ASSERT_EQ(b.faces.size(), 1u);
  EXPECT_EQ(b.faces[0].face.nom, "nord");
}

TEST(Calepinage, ToitPlatTropPetitGardeUnPanneau) {
  Json P = projet();
  P["batiment"]["toit"] = "plat";
  P["batiment"]["L"] = 1;
  P["batiment"]["l"] = 1;
  P["champ"]["pose"] = "triangle";
  // Even on a 1 × 1 m roof the layout keeps one panel.
  const Calepinage k = poser(P, 10);
  EXPECT_EQ(k.capacite, 1);
  ASSERT_EQ(k.panneaux.size(), 1u);
  // Lower edge on the triangles (0.3 m) above the slab (wall height + 0.05 m).
  const PanneauCalepine& p = k.panneaux[0];
  // 3.2 + 0.05 + 0.3 = 3.55 m.
  EXPECT_NEAR(std::min({p.pts[0].y, p.pts[1].y, p.pts[2].y, p.pts[3].y}), 3.2 + 0.05 + 0.3, 1e-9);
}

// Only the rows used are centred on the field.
TEST(Calepinage, ChampAuSolCentreLesRangeesUtilisees) {
  // 16 fills one row, 20 needs two and 48 needs three. In each case the z extent must be symmetric
  // about 0.
  for (const int voulu : {16, 20, 48}) {
    SCOPED_TRACE(voulu);
    const Calepinage k = poser(champAuSol(), voulu);
    double zMin = 1e9, zMax = -1e9;
    for (const PanneauCalepine& p : k.panneaux) {
      for (const Vecteur3& pt : p.pts) {
        zMin = std::min(zMin, pt.z);
        zMax = std::max(zMax, pt.z);
      }
    }
    EXPECT_NEAR(zMin + zMax, 0, 1e-9);
    EXPECT_EQ(static_cast<int>(k.panneaux.size()), voulu);
  }
}

// Ground rows beside a building stand 3 m south of it (north of it in the southern hemisphere), with
// as many rows as the wanted count needs.
TEST(Calepinage, RangeesACoteDuBatiment) {
  for (const double lat : {10.0, -10.0}) {
    SCOPED_TRACE(lat);
    Json P = projet();
    P["site"]["lat"] = lat;
    P["champ"]["pose"] = "sol";
    const Calepinage k = poser(P, 30);
    EXPECT_EQ(static_cast<int>(k.panneaux.size()), 30);
    EXPECT_EQ(k.capacite, k.colonnes * k.rangeesMax);
    // rangeesMax is the ceiling of 30 ÷ columns.
    EXPECT_EQ(k.rangeesMax, (30 + k.colonnes - 1) / k.colonnes);
    for (const PanneauCalepine& p : k.panneaux) {
      for (const Vecteur3& pt : p.pts) {
        // lat × z ≥ 75 means z ≥ 7.5 at latitude 10 and z ≤ −7.5 at −10: half of the 9 m width
        // plus 3 m.
        EXPECT_GE(lat * pt.z, 10 * (4.5 + 3) - 1e-9);
      }
    }
  }
}

// A building turned by 90° turns its panels: the south side now faces west.
TEST(Calepinage, RotationDuBatiment) {
  Json P = projet();
  P["batiment"]["rot"] = 90;
  const Calepinage droit = poser(projet(), 1000), tourne = poser(P, 1000);
  ASSERT_EQ(droit.panneaux.size(), tourne.panneaux.size());
  for (std::size_t i = 0; i < droit.panneaux.size(); ++i) {
    const Vecteur3 a = droit.panneaux[i].centre, b = tourne.panneaux[i].centre;
    // tourner at 90° maps (x, z) to (−z, x), so each centre follows that rule.
    EXPECT_NEAR(b.x, -a.z, 1e-9);
    EXPECT_NEAR(b.z, a.x, 1e-9);
  }
  // The south side, azimuth 180 before rotation, reads 270 after it.
  EXPECT_NEAR(tourne.panneaux.front().az, 270, 1e-9);
}

TEST(Calepinage, PanneauInconnuPrendLeSecondDeLaBibliotheque) {
  Json P = projet();
  P["materiel"]["panneau"] = "inconnu";
  // An id absent from both library lists falls back to the PANNEAUX entry at index 1.
  EXPECT_EQ(panneauDuProjet(P, bib()), champ(bib(), "PANNEAUX")[1]);
}

// The JSON the page reads.
TEST(Calepinage, AppelRendLaFormeAttendue) {
  // appel takes and returns JSON text. 20 panels on 16-column rows need 2 rows, while the capacity
  // stays 48.
  const Json r = Json::parse(appel("TSScene.calepinage", Json::array({champAuSol(), 20}).dump()));
  ASSERT_FALSE(r.contains("erreur")) << r.dump();
  EXPECT_EQ(r["panneaux"].size(), 20u);
  EXPECT_EQ(r["panneaux"][0]["id"], "P1");
  EXPECT_EQ(r["panneaux"][19]["id"], "P20");
  for (const char* cle : {"pts", "centre", "n", "incl", "az", "pan", "haut", "rangee"}) {
    EXPECT_TRUE(r["panneaux"][0].contains(cle)) << cle;
  }
  EXPECT_EQ(r["panneaux"][0]["pan"]["id"], "nv-f550");
  EXPECT_EQ(r["rangees"], 2);
  EXPECT_EQ(r["capacite"], 48);
  for (const char* cle : {"rangeesInfo", "faces", "pitch", "longueurInclinee", "inclRangee", "incl", "az"}) {
    EXPECT_TRUE(r.contains(cle)) << cle;
  }
  // A non-integer count gives an "erreur" field instead of a layout.
  const Json faux = Json::parse(appel("TSScene.calepinage", Json::array({champAuSol(), "x"}).dump()));
  EXPECT_EQ(faux["erreur"], "TSScene.calepinage : l'argument 2 (wanted) doit être un entier");
}

// ---- Obstacles ----------------------------------------------------------------------------------------

TEST(Obstacles, VolumesDeLaBibliotheque) {
  Json P = projet();
  // Fence and pylon give the two boxes. The mango tree gives a sphere and a trunk cylinder, the
  // tank gives two cylinders, and the hill gives a cone. The unknown "ovni" adds nothing.
  P["obstacles"] = Json::parse(R"([
    {"type": "mur", "x": 0, "z": 10, "rot": 90},
    {"type": "manguier", "x": 7, "z": -11, "r": 2, "h": 6},
    {"type": "citerne", "x": 5, "z": 5},
    {"type": "pylone", "x": -20, "z": 0},
    {"type": "colline", "x": 0, "z": -200},
    {"type": "ovni", "x": 1, "z": 1}
  ])");
  const calc::Obstacles o = obstacles(P, false, bib());
  ASSERT_EQ(o.boites.size(), 2u);
  // The 20 × 0.2 m fence turned by 90°: 0.2 m along x, 20 m along z.
  EXPECT_NEAR(o.boites[0].max.x - o.boites[0].min.x, 0.2, 1e-12);
  EXPECT_NEAR(o.boites[0].max.z - o.boites[0].min.z, 20, 1e-12);
  EXPECT_NEAR(o.boites[0].max.y, 2.5, 1e-12);
  EXPECT_EQ(o.boites[1].op, 0.35);  // lattice pylon
  // Mango tree of 6 m instead of 12: trunk 3 × 6/12 = 1.5 m, crown of the overridden radius 2 m.
  ASSERT_EQ(o.spheres.size(), 1u);
  EXPECT_NEAR(o.spheres[0].r, 2, 1e-12);
  // Crown centre: a 1.5 m trunk + 0.8 × the 2 m radius = 3.1 m.
  EXPECT_NEAR(o.spheres[0].c.y, 1.5 + 0.8 * 2, 1e-12);
  EXPECT_EQ(o.spheres[0].op, 0.85);
  // Trunk, raised tank and its support.
  ASSERT_EQ(o.cylindres.size(), 3u);
  EXPECT_NEAR(o.cylindres[0].y1, 1.5, 1e-12);
  EXPECT_NEAR(o.cylindres[1].y0, 6, 1e-12);
  EXPECT_NEAR(o.cylindres[1].y1, 9, 1e-12);
  EXPECT_NEAR(o.cylindres[2].r, 1.5 / 4, 1e-12);
  EXPECT_NEAR(o.cylindres[2].y1, 6, 1e-12);
  ASSERT_EQ(o.cones.size(), 1u);
  EXPECT_EQ(o.cones[0].h, 40);
}

TEST(Obstacles, LeBatimentSeulementQuandIlExisteEtQuIlEstDemande) {
  Json P = projet();
  // The roof-mounted project gets no building obstacle when it is not asked for, and it has no
  // other obstacles.
  EXPECT_TRUE(obstacles(P, false, bib()).vide());
  const calc::Obstacles avec = obstacles(P, true, bib());
  ASSERT_EQ(avec.boites.size(), 1u);
  // Ridge height: 3.2 + 4.5 × tan 15° ≈ 4.406 m.
  EXPECT_NEAR(avec.boites[0].max.y, 3.2 + 4.5 * std::tan(15 * pi / 180), 1e-12);
  P["batiment"]["rot"] = 90;  // the footprint turns, the obstacles stay where they are
  // After turning by 90°, the 9 m width lies along x, so max.x = 4.5.
  EXPECT_NEAR(obstacles(P, true, bib()).boites[0].max.x, 4.5, 1e-9);
  EXPECT_TRUE(obstacles(champAuSol(), true, bib()).vide());
  EXPECT_FALSE(batimentFaitOmbre(projet()));
  Json sol = projet();
  sol["champ"]["pose"] = "carport";
  // A carport stands on the ground, so the building can shade it.
  EXPECT_TRUE(batimentFaitOmbre(sol));
}

// ---- Equipment place ----------------------------------------------------------------------------------

TEST(Emplacements, SelonLaPosition) {
  struct Cas {
    const char* position;
    const char* mur;
    bool auSol;  // ground field
    double x, dirX;
    bool pad;
  };
  // x is −6 − 0.02 on the wall and −6 + 0.6 in the room. A plinth gives −6 − 2.2. Beside the 20 m
  // ground field it is −10 − 2 = −12, even with mur "est".
  const Cas cas[] = {
      {"mur", "ouest", false, -6.02, -1, false}, {"structure", "ouest", false, -6.02, -1, false},
      {"local", "ouest", false, -5.4, 1, false}, {"sol", "ouest", false, -8.2, -1, true},
      {"mur", "est", false, 6.02, 1, false},     {"local", "est", false, 5.4, -1, false},
      {"mur", "est", true, -12, -1, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.position) + " " + c.mur);
    Json P = c.auSol ? champAuSol() : projet();
    P["equipements"] = {{"position", c.position}, {"mur", c.mur}, {"decal", 1.5}};
    const Emplacement e = emplacements(P);
    EXPECT_NEAR(e.base.x, c.x, 1e-12);
    EXPECT_NEAR(e.base.z, 1.5, 1e-12);
    EXPECT_NEAR(e.dir.x, c.dirX, 1e-12);
    EXPECT_EQ(e.auSol, c.pad);
    EXPECT_EQ(e.hauteurAppareils, c.pad ? 0.3 : 1.2);
  }
  Json P = projet();
  P["batiment"]["rot"] = 90;
  // At 90°, (−6.02, 0, 0) turns to (0, 0, −6.02), and the along-wall +z axis turns to −x.
  const Emplacement e = emplacements(P);
  EXPECT_NEAR(e.base.x, 0, 1e-9);
  EXPECT_NEAR(e.base.z, -6.02, 1e-9);
  EXPECT_NEAR(e.leLong.x, -1, 1e-12);
}

// ---- Shading study ------------------------------------------------------------------------------------

struct Etudiee {
  double perte = 0;
  Json table;
};

Etudiee etudier(const Json& P) {
  const Json cal = ecrireCalepinage(poser(P, 1000), panneauDuProjet(P, bib()));
  const EtudeCalculee e = calculerEtude(P, cal, bib(), {});
  // A missing perteOmbre reads as −1, so a study without that field fails the comparisons.
  return {nombre(e.etude["perteOmbre"], -1), e.tableOmbre};
}

// A house moved from north to south of the array shades it more; removed, the loss is what it was
// without any obstacle.
TEST(Etude, ObstacleAuSudDuChamp) {
  const Json libre = champAuSol();
  Json nord = libre, sud = libre;
  // The house at z = −16 is north of the field and the one at z = 12 is south; with the sun to the
  // south, the southern one must lose at least 0.02 more.
  nord["obstacles"] = Json::parse(R"([{"type": "maison2", "x": 0, "z": -16, "rot": 0}])");
  sud["obstacles"] = Json::parse(R"([{"type": "maison2", "x": 0, "z": 12, "rot": 0}])");
  const Etudiee sans = etudier(libre), auNord = etudier(nord), auSud = etudier(sud);
  EXPECT_EQ(sans.perte, 0);
  EXPECT_TRUE(sans.table.is_null());
  EXPECT_GT(auSud.perte, auNord.perte + 0.02);
  EXPECT_GT(auSud.perte, 0.01);
  EXPECT_LT(auSud.perte, 0.9);
  EXPECT_TRUE(auSud.table.contains("lin"));
  Json retire = sud;
  retire["obstacles"] = Json::array();
  // The same inputs give exactly the same loss, without tolerance.
  EXPECT_EQ(etudier(retire).perte, sans.perte);
}

std::string cle(const Json& P) {
  const Json cal = ecrireCalepinage(poser(P, 1000), panneauDuProjet(P, bib()));
  // The key uses the first panel's record and empty options, as calculerEtude would.
  return cleEtude(P, champEtude(P, cal, bib()), champ(element(cal["panneaux"], 0), "pan"), {});
}

// The key changes with every input of the study, and only with them.
TEST(Etude, CleCouvreToutCeQueLEtudeLit) {
  struct Cas {
    const char* nom;
    void (*modifier)(Json&);
    bool change;
  };
  const Cas cas[] = {
      {"inclinaison", [](Json& P) { P["champ"]["incl"] = 20; }, true},
      {"azimut", [](Json& P) { P["champ"]["azAuto"] = false; P["champ"]["az"] = 170; }, true},
      {"panneau", [](Json& P) { P["materiel"]["panneau"] = "nv-f443"; }, true},
      {"températures", [](Json& P) { P["meteo"]["t"][3] = 33; }, true},
      {"maxima", [](Json& P) { P["meteo"]["tmax"][0] = 34; }, true},
      {"longitude", [](Json& P) { P["meteo"]["lon"] = 16; }, true},
      {"irradiation", [](Json& P) { P["meteo"]["ghi"][6] = 4.7; }, true},
      {"latitude", [](Json& P) { P["meteo"]["lat"] = 11; }, true},
      {"obstacle déplacé", [](Json& P) { P["obstacles"][0]["x"] = 3; }, true},
      {"hauteur d'obstacle", [](Json& P) { P["obstacles"][0]["h"] = 9; }, true},
      {"modèle de site", [](Json& P) { P["site"]["modele"] = "desert"; }, true},
      {"pose", [](Json& P) { P["champ"]["pose"] = "carport"; }, true},
      {"nom du projet", [](Json& P) { P["nom"] = "Autre"; }, false},
      {"besoins", [](Json& P) { P["besoins"] = Json::array({{{"w", 100}}}); }, false},
      {"équipements", [](Json& P) { P["equipements"]["mur"] = "est"; }, false},
  };
  // The base has one obstacle, so the obstacle cases have an entry 0 to change.
  Json base = champAuSol();
  base["obstacles"] = Json::parse(R"([{"type": "maison2", "x": 0, "z": 12, "rot": 0}])");
  const std::string reference = cle(base);
  EXPECT_EQ(reference.size(), 16u);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Json P = base;
    c.modifier(P);
    EXPECT_EQ(cle(P) != reference, c.change);
  }
}

TEST(Etude, EtapeReutiliseLeCacheSousLaCle) {
  Json P = champAuSol();
  P["obstacles"] = Json::parse(R"([{"type": "maison2", "x": 0, "z": 12, "rot": 0}])");
  Json R = {{"calepinage", ecrireCalepinage(poser(P, 20), panneauDuProjet(P, bib()))}};

  OptionsEtude sansCalcul;
  // Without avecEtude the key is still computed, but nothing is studied or written into R.
  const EtapeEtude vide = etapeEtude(P, R, sansCalcul);
  EXPECT_FALSE(vide.cle.empty());
  EXPECT_FALSE(R.contains("etude"));
  EXPECT_TRUE(vide.ombre.is_null());

  OptionsEtude avec;
  avec.avecEtude = true;
  const EtapeEtude calculee = etapeEtude(P, R, avec);
  EXPECT_EQ(calculee.cache.etude["cle"], calculee.cle);
  EXPECT_TRUE(R["etude"].contains("perteOmbre"));
  EXPECT_TRUE(calculee.ombre.contains("elec"));

  Json R2 = {{"calepinage", R["calepinage"]}};
  OptionsEtude reprise;
  reprise.cache = calculee.cache;
  // A fresh R2 with the same layout reuses the cached study and table without computing.
  const EtapeEtude reprise1 = etapeEtude(P, R2, reprise);
  EXPECT_EQ(R2["etude"], R["etude"]);
  EXPECT_EQ(reprise1.ombre, calculee.ombre);

  P["champ"]["incl"] = 25;  // another study: the cache stays but is not used
  Json R3 = {{"calepinage", ecrireCalepinage(poser(P, 20), panneauDuProjet(P, bib()))}};
  // reprise has avecEtude false, so the new key misses and the old cache is returned untouched.
  const EtapeEtude autre = etapeEtude(P, R3, reprise);
  EXPECT_NE(autre.cle, calculee.cle);
  EXPECT_FALSE(R3.contains("etude"));
  EXPECT_TRUE(autre.ombre.is_null());
  EXPECT_EQ(autre.cache.etude, calculee.cache.etude);

  Json sansCalepinage = Json::object();
  // Without a calepinage the stage stops before any key is made.
  EXPECT_TRUE(etapeEtude(P, sansCalepinage, avec).cle.empty());
}

TEST(Etude, AppelSansMeteo) {
  Json P = champAuSol();
  P.erase("meteo");
  // Without the weather, the call answers with an error message instead of a study.
  const Json r = Json::parse(appel("TSScene.etude", Json::array({P}).dump()));
  EXPECT_EQ(r["erreur"], "Pas de météo mensuelle (12 valeurs d'irradiation) dans le projet.");
}

}  // namespace
}  // namespace tessaro::scene
