#include "scene/volumes.h"

#include <algorithm>
#include <cmath>

#include "soleil/angles.h"

namespace tessaro::scene {

namespace {

constexpr double rayonTronc = 0.25;        // [m]
constexpr double opacitePylone = 0.35;     // a lattice stops a third of the light
constexpr double couronneAuDessusDuTronc = 0.8;  // crown centre above the trunk top, in crown radii

// Where one obstacle stands and how large it is: the library record with the obstacle's own overrides.
struct Pose {
  const Json& bib;  // library record
  double x = 0, z = 0;
  double h = 0;     // height [m]: the obstacle's, else the library's
  bool tourne = false;
  double op = 1;
};

const Json* recordDuType(const Json& tsdata, std::string_view type) {
  const Json& liste = champ(tsdata, "OBSTACLES");
  if (!liste.is_array() || type.empty()) return nullptr;
  for (const Json& r : liste) {
    if (texte(champ(r, "id")) == type) return &r;
  }
  return nullptr;
}

void boite(calc::Obstacles& o, double x, double z, double l, double p, double y0, double y1, double op) {
  o.boites.push_back({{x - l / 2, y0, z - p / 2}, {x + l / 2, y1, z + p / 2}, op});
}

void cylindre(calc::Obstacles& o, double x, double z, double r, double y0, double y1, double op) {
  o.cylindres.push_back({x, z, r, y0, y1, op});
}

void ajouterBoite(const Pose& s, calc::Obstacles& o) {
  double l = nombre(champ(s.bib, "l"), 1), p = nombre(champ(s.bib, "p"), 1);
  if (s.tourne) std::swap(l, p);
  boite(o, s.x, s.z, l, p, 0, s.h, s.op);
}

void ajouterCylindre(const Pose& s, calc::Obstacles& o) {
  const double r = nombre(champ(s.bib, "r"), 0.5);
  const double z0 = nombre(champ(s.bib, "z0"), 0);
  cylindre(o, s.x, s.z, r, z0, z0 + s.h, s.op);
  if (z0 > 0) cylindre(o, s.x, s.z, r / 4, 0, z0, 1);  // the support
}

void ajouterArbre(const Pose& s, double rayon, calc::Obstacles& o) {
  const double hBib = nombre(champ(s.bib, "h"), s.h);
  const double tronc = nombre(champ(s.bib, "tronc"), 0) * (hBib > 0 ? s.h / hBib : 1);
  cylindre(o, s.x, s.z, rayonTronc, 0, tronc, 1);
  o.spheres.push_back({{s.x, tronc + couronneAuDessusDuTronc * rayon, s.z}, rayon, s.op});
}

void ajouterPylone(const Pose& s, calc::Obstacles& o) {
  const double l = nombre(champ(s.bib, "l"), 3);
  boite(o, s.x, s.z, l, l, 0, s.h, opacitePylone);
}

void ajouterCone(const Pose& s, calc::Obstacles& o) {
  o.cones.push_back({s.x, s.z, nombre(champ(s.bib, "r"), 10), s.h, 1});
}

void ajouterObstacle(const Json& ob, const Json& bib, calc::Obstacles& o) {
  const Json& hPropre = champ(ob, "h");
  const double h = hPropre.is_number() && nombre(hPropre, 0) > 0 ? nombre(hPropre, 0) : nombre(champ(bib, "h"), 1);
  const Pose s{bib, nombre(champ(ob, "x"), 0), nombre(champ(ob, "z"), 0), h, nombre(champ(ob, "rot"), 0) == 90,
               nombre(champ(bib, "opacite"), 1)};
  const std::string_view forme = texte(champ(bib, "forme"));
  if (forme == "boite") {
    ajouterBoite(s, o);
  } else if (forme == "cylindre") {
    ajouterCylindre(s, o);
  } else if (forme == "arbre") {
    const Json& r = champ(ob, "r");
    ajouterArbre(s, r.is_number() && nombre(r, 0) > 0 ? nombre(r, 0) : nombre(champ(bib, "r"), 3), o);
  } else if (forme == "pylone") {
    ajouterPylone(s, o);
  } else if (forme == "cone") {
    ajouterCone(s, o);
  }
}

void ajouterBatiment(const Batiment& b, calc::Obstacles& o) {
  const double toit = b.estPlat() ? 0 : b.l / 2 * tanDeg(b.pente);
  // Axis-aligned bounds of the turned footprint.
  const double c = std::abs(cosDeg(b.rot)), s = std::abs(sinDeg(b.rot));
  const double demiX = (b.L * c + b.l * s) / 2, demiZ = (b.L * s + b.l * c) / 2;
  o.boites.push_back({{-demiX, 0, -demiZ}, {demiX, b.h + toit, demiZ}, 1});
}

Json deux(double a, double b) { return Json::array({a, b}); }

}  // namespace

calc::Obstacles obstacles(const Json& P, bool avecBatiment, const Json& tsdata) {
  calc::Obstacles o;
  const Json& liste = champ(P, "obstacles");
  if (liste.is_array()) {
    for (const Json& ob : liste) {
      if (const Json* bib = recordDuType(tsdata, texte(champ(ob, "type")))) ajouterObstacle(ob, *bib, o);
    }
  }
  const Batiment b = lireBatiment(P);
  if (avecBatiment && !b.estSol()) ajouterBatiment(b, o);
  return o;
}

bool batimentFaitOmbre(const Json& P) { return poseAuSol(lireBatiment(P), lireReglagesChamp(P)); }

Json ecrireObstacles(const calc::Obstacles& o) {
  Json t = Json::array();
  for (const calc::Boite& b : o.boites) {
    t.push_back({{"forme", "boite"}, {"min", calc::ecrireVecteur(b.min)}, {"max", calc::ecrireVecteur(b.max)}, {"op", b.op}});
  }
  for (const calc::Cylindre& c : o.cylindres) {
    t.push_back({{"forme", "cyl"}, {"c", deux(c.cx, c.cz)}, {"r", c.r}, {"y0", c.y0}, {"y1", c.y1}, {"op", c.op}});
  }
  for (const calc::Sphere& s : o.spheres) {
    t.push_back({{"forme", "sphere"}, {"c", calc::ecrireVecteur(s.c)}, {"r", s.r}, {"op", s.op}});
  }
  for (const calc::Cone& c : o.cones) {
    t.push_back({{"forme", "cone"}, {"c", deux(c.cx, c.cz)}, {"r", c.r}, {"h", c.h}, {"op", c.op}});
  }
  return t;
}

}  // namespace tessaro::scene
