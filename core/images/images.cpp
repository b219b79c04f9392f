/*
 * Computes camera framings and dimension lines for the report's rendered views, using the project
 * record P and the results record R. Boite accumulates axis-aligned bounding boxes from the
 * building's rotated corners and from the panel points. The framing functions then derive a target
 * point, a distance and angles from these boxes. cadrageToit chooses among fixed yaw offsets by
 * scoring the obstacles near each line of sight. moments reads a simulated typical day and picks
 * three hours to describe in French text.
 */
#include "images/images.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commun/js.h"
#include "commun/maths.h"
#include "images/obstacles.h"

namespace tessaro::images {

namespace {

// The length of a plane vector, in plain arithmetic (the same bits in every build).
double longueur(double x, double z) { return std::sqrt(x * x + z * z); }

constexpr double PI = 3.14159265358979323846;
// Half the viewer's vertical field of view (0.85 rad).
constexpr double DEMI_CHAMP = 0.425;
// The candidate yaw offsets of the roof view, in the order they are preferred on equal penalties.
constexpr double DECALAGES[] = {0.62, -0.62, 0.35, -0.35, 0.95, -0.95, 0};

// A missing value falls back to the default, and so does a NaN or infinite one.
double num(const Json& v, double defaut) {
  const double x = nombre(v, defaut);
  return std::isfinite(x) ? x : defaut;
}

Json point(double x, double y, double z) { return Json::array({x, y, z}); }
// The i-th component of a point array, or 0 when it is absent or not finite.
double coord(const Json& p, std::size_t i) { return num(element(p, i), 0); }

Json boiteJson(const Boite& b, bool avecHaut) {
  Json j = {{"x0", b.x0}, {"x1", b.x1}, {"z0", b.z0}, {"z1", b.z1}};
  if (avecHaut) j["haut"] = b.haut;
  return j;
}

bool auSol(const Json& P) { return texte(champ(champ(P, "batiment"), "toit")) == "sol"; }

// The height the views aim at and dimension: the panel top, else the building height (default 3 m).
double hauteurToit(const Json& P, const Boite& pan) {
  return pan.vide ? num(champ(champ(P, "batiment"), "h"), 3) : pan.haut;
}

// The horizontal sum of the panels' normals.
void sommeNormales(const Json& R, double& sx, double& sz) {
  // Only the x and z components of each panel's normal n are summed. The vertical component is
  // ignored.
  sx = sz = 0;
  for (const Json& q : champ(champ(R, "calepinage"), "panneaux")) {
    const Json& n = champ(q, "n");
    sx += coord(n, 0);
    sz += coord(n, 2);
  }
}

// A dimension line {a, b, d (offset), texte}.
Json cote(const Json& a, const Json& b, const Json& d, const std::string& t) {
  return {{"a", a}, {"b", b}, {"d", d}, {"texte", t}};
}

std::string metres(double v) { return js::nombreFr(v, 2) + " m"; }

}  // namespace

// The first point sets both bounds and clears vide. Every later point only widens the box.
void Boite::ajouter(double x, double z) {
  if (vide) {
    x0 = x1 = x;
    z0 = z1 = z;
    vide = false;
    return;
  }
  x0 = std::min(x0, x);
  x1 = std::max(x1, x);
  z0 = std::min(z0, z);
  z1 = std::max(z1, z);
}

// The height is computed before calling ajouter, because ajouter clears vide and would hide
// whether this box was empty. An empty b changes nothing.
void Boite::unir(const Boite& b) {
  if (b.vide) return;
  const double h = vide ? b.haut : std::max(haut, b.haut);
  ajouter(b.x0, b.z0);
  ajouter(b.x1, b.z1);
  haut = h;
}

// The corners are half-lengths from a default 10 × 8 m building, rotated by rot degrees about the
// origin. With rot = 90, the corner (5, −4) becomes (4, 5).
Coins coinsBatiment(const Json& P) {
  const Json& bat = champ(P, "batiment");
  const double L = num(champ(bat, "L"), 10) / 2;
  const double l = num(champ(bat, "l"), 8) / 2;
  const double t = num(champ(bat, "rot"), 0) * PI / 180;
  const double c = maths::cos(t), s = maths::sin(t);
  Coins coins;
  for (const auto& [x, z] : Coins{{-L, -l}, {L, -l}, {L, l}, {-L, l}}) coins.emplace_back(x * c - z * s, x * s + z * c);
  return coins;
}

Boite boiteBatiment(const Json& P) {
  Boite b;
  for (const auto& [x, z] : coinsBatiment(P)) b.ajouter(x, z);
  return b;
}

Boite boitePanneaux(const Json& R) {
  Boite b;
  // The top of the panels is the highest y over all points. It is stored only when at least one
  // point was read.
  double haut = -1e300;
  for (const Json& q : champ(champ(R, "calepinage"), "panneaux")) {
    for (const Json& p : champ(q, "pts")) {
      b.ajouter(coord(p, 0), coord(p, 2));
      haut = std::max(haut, coord(p, 1));
    }
  }
  if (!b.vide) b.haut = haut;
  return b;
}

Json boites(const Json& P, const Json& R) {
  const Boite pan = boitePanneaux(R);
  return {{"batiment", boiteJson(boiteBatiment(P), false)},
          {"panneaux", pan.vide ? Json(nullptr) : boiteJson(pan, true)},
          {"sol", auSol(P)}};
}

Json cadrageToit(const Json& P, const Json& R, const Json& tsdata) {
  const bool sol = auSol(P);
  const Boite bat = boiteBatiment(P);
  const Boite pan = boitePanneaux(R);
  Boite cadre = pan;
  // A ground-mounted field with panels is framed alone. Otherwise the building is included too.
  if (pan.vide || !sol) cadre.unir(bat);
  // The radius is half the frame's diagonal, at least 4 m. An unrotated 10 × 8 m building gives
  // about 6.4 m.
  const double rayon = std::max(4.0, longueur(cadre.largeur(), cadre.profondeur()) / 2);
  const double visee = sol ? 0.8 : std::max(1.0, 0.6 * hauteurToit(P, pan));

  // The camera looks at the panels' front faces; without a clear facing, from the equator's side.
  double sx, sz;
  sommeNormales(R, sx, sz);
  const double lat = num(champ(champ(P, "site"), "lat"), 0);
  // The camera faces the summed panel normal when that sum is longer than 0.05. Otherwise it takes
  // yaw π for a southern latitude and 0 otherwise.
  const double yaw0 = longueur(sx, sz) > 0.05 ? maths::atan2(sx, sz) : (lat < 0 ? PI : 0);
  // The distance fits the radius in the half field of view with an 8 % margin, plus 3 m. A 6.4 m
  // radius gives about 18.3 m.
  const double d = rayon / maths::tan(DEMI_CHAMP) * 1.08 + 3;

  // Each candidate side pays for its distance from the preferred 0.62 rad and for the obstacles
  // standing between the camera and the field, the more the taller and the nearer the line of sight.
  const std::vector<ObstacleVu> obstacles = obstaclesDuProjet(P, tsdata, 3, 1.5);
  Json penalites = Json::array();
  double meilleure = 0, choix = 0;
  bool premier = true;
  for (const double decalage : DECALAGES) {
    const double yaw = yaw0 + decalage;
    const double vx = maths::sin(yaw), vz = maths::cos(yaw);
    // The base penalty is 0 for ±0.62, about 0.22 for ±0.35, 0.26 for ±0.95 and 0.50 for 0.
    double penalite = std::fabs(std::fabs(decalage) - 0.62) * 0.8;
    for (const ObstacleVu& o : obstacles) {
      const double dx = o.x - cadre.cx(), dz = o.z - cadre.cz();
      const double D = longueur(dx, dz);
      // Obstacles within 0.5 m of the frame centre or beyond the camera distance are ignored.
      if (D < 0.5 || D > d) continue;
      // Only obstacles lying on the (vx, vz) side of the frame centre are scored.
      if (dx * vx + dz * vz <= 0) continue;
      // The perpendicular distance from the obstacle to the line through the centre along (vx,
      // vz). It needs no division because the direction is a unit vector.
      const double laterale = std::fabs(dx * vz - dz * vx);
      const double portee = 0.9 * rayon + o.rayon;
      if (laterale > portee) continue;
      // The penalty grows with height and with closeness to that line. A 6 m obstacle right on the
      // line adds 6 / 3 × 1 × 2 = 4.
      penalite += o.hauteur / 3 * (1 - laterale / (portee + 0.01)) * 2;
    }
    penalites.push_back(penalite);
    // The strict < keeps the earliest offset in DECALAGES among equal penalties.
    if (premier || penalite < meilleure) {
      meilleure = penalite;
      choix = decalage;
      premier = false;
    }
  }
  return {{"cible", point(cadre.cx(), visee, cadre.cz())},
          {"dist", std::min(640.0, d)},
          {"yaw", yaw0 + choix},
          {"pitch", sol ? 0.42 : 0.5},
          {"yaw0", yaw0},
          {"decalage", choix},
          {"rayon", rayon},
          {"penalites", penalites}};
}

Json vueDessus(const Json& P, const Json& R) {
  const Boite bat = boiteBatiment(P);
  const Boite pan = boitePanneaux(R);
  // The dimension lines float 0.2 m above the roof or panel top.
  const double y = hauteurToit(P, pan) + 0.2;
  // The offset unit grows with the building's size, at 3 % of its width plus depth, but is never
  // below 0.4 m.
  const double e = std::max(0.4, 0.03 * (bat.largeur() + bat.profondeur()));
  Json cotes = Json::array();
  // The building's dimensions are offset outward by 2.6 units. The panel dimensions below go to
  // the opposite sides at 1.6 units, so the two sets do not overlap.
  cotes.push_back(cote(point(bat.x0, y, bat.z1), point(bat.x1, y, bat.z1), point(0, 0, 2.6 * e), metres(bat.largeur())));
  cotes.push_back(
      cote(point(bat.x1, y, bat.z0), point(bat.x1, y, bat.z1), point(2.6 * e, 0, 0), metres(bat.profondeur())));
  if (!pan.vide) {
    cotes.push_back(cote(point(pan.x0, y, pan.z0), point(pan.x1, y, pan.z0), point(0, 0, -1.6 * e),
                         "champ " + metres(pan.largeur())));
    cotes.push_back(cote(point(pan.x0, y, pan.z0), point(pan.x0, y, pan.z1), point(-1.6 * e, 0, 0),
                         "champ " + metres(pan.profondeur())));
  }
  Boite tout = bat;
  tout.unir(pan);
  const double dist = std::max(tout.profondeur() / 0.9, tout.largeur() / (0.9 * 1.6)) * 1.35 + 1;
  return {{"cible", point(tout.cx(), 0, tout.cz())}, {"dist", dist}, {"yaw", 0}, {"pitch", 1.5699}, {"cotes", cotes}};
}

Json cadrageTerre(const Json& geo) {
  const Json& o = champ(geo, "o");
  const Json& d0 = champ(geo, "d0");
  // Without both the origin o and the direction d0 as arrays, there is no framing and the result
  // is null.
  if (!o.is_array() || !d0.is_array()) return nullptr;
  const double dx = coord(d0, 0), dz = coord(d0, 2);
  // The target sits 0.3 m up, moved back 0.3 × d0 from the origin. The camera yaw follows d0 plus
  // 0.35 rad, and the distance grows with s but is at least 6 m.
  return {{"cible", point(coord(o, 0) - 0.3 * dx, 0.3, coord(o, 2) - 0.3 * dz)},
          {"dist", std::max(6.0, 0.62 * num(champ(geo, "s"), 0) + 4)},
          {"yaw", maths::atan2(dx, dz) + 0.35},
          {"pitch", 0.72}};
}

Json cadrageLocal(const Json& appareils) {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300, z0 = 1e300, z1 = -1e300;
  for (const Json& a : appareils) {
    const Json& p = champ(a, "pos");
    if (!p.is_array()) continue;
    // Each device spans its width centred on pos.x and rises from pos.y by its height, both 0.3 m
    // by default. In depth it counts only as the point pos.z.
    const double w = num(champ(a, "w"), 0.3), h = num(champ(a, "h"), 0.3);
    x0 = std::min(x0, coord(p, 0) - w / 2);
    x1 = std::max(x1, coord(p, 0) + w / 2);
    y0 = std::min(y0, coord(p, 1));
    y1 = std::max(y1, coord(p, 1) + h);
    z0 = std::min(z0, coord(p, 2));
    z1 = std::max(z1, coord(p, 2));
  }
  // x0 > x1 means no device had a position, so a fixed default framing is returned.
  if (x0 > x1) return {{"cible", point(0, 1.2, 0.25)}, {"dist", 3.6}};
  const double rayon = std::max(0.62 * (x1 - x0), y1 - y0) / 2 + 0.25;
  return {{"cible", point((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2 + 0.1)},
          {"dist", std::max(2.0, rayon / maths::tan(DEMI_CHAMP) * 0.98)}};
}

Json vueFaceLocal(const Json& boitesAppareils) {
  Json cotes = Json::array();
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const Json& b : boitesAppareils) {
    const Json &mn = champ(b, "min"), &mx = champ(b, "max");
    if (!mn.is_array() || !mx.is_array()) continue;
    const double ax = coord(mn, 0), ay = coord(mn, 1), bx = coord(mx, 0), by = coord(mx, 1), zf = coord(mx, 2);
    x0 = std::min(x0, ax);
    x1 = std::max(x1, bx);
    y0 = std::min(y0, ay);
    y1 = std::max(y1, by);
    // Every readable box widens the view. Only boxes not below −0.05 m and at least 0.08 m wide
    // and tall get dimension lines, in millimetres.
    if (ay < -0.05 || bx - ax < 0.08 || by - ay < 0.08) continue;
    const auto mm = [](double m) { return js::nombreFr(js::round(m * 1000), 0) + " mm"; };
    cotes.push_back(cote(point(ax, by, zf), point(bx, by, zf), point(0, 0.08, 0), mm(bx - ax)));
    cotes.push_back(cote(point(bx, ay, zf), point(bx, by, zf), point(0.06, 0, 0), mm(by - ay)));
  }
  if (x0 > x1) return {{"cible", point(0, 1.2, 0.3)}, {"dist", 3.6}, {"cotes", cotes}};
  // The bottom of the view is lowered to the floor at 0 when every box sits higher.
  y0 = std::min(y0, 0.0);
  const double dist = std::max((y1 - y0) / 0.9, (x1 - x0) / (0.9 * 1.6)) * 1.22 + 0.15;
  return {{"cible", point((x0 + x1) / 2, (y0 + y1) / 2, 0.3)}, {"dist", dist}, {"cotes", cotes}};
}

namespace {

struct Heure {
  double pv, conso, soc, reseau, groupe, perdu;
};

Heure lireHeure(const Json& r) {
  return {num(champ(r, "pv"), 0),     num(champ(r, "conso"), 0),  num(champ(r, "soc"), 0),
          num(champ(r, "reseau"), 0), num(champ(r, "groupe"), 0), num(champ(r, "perdu"), 0)};
}

// The figures of the hour under the picture: production, load, the battery (the net flow of the
// hour: PV − load − lost + grid + generator) with its state of charge, the backup sources above 20 W.
std::string texteHeure(const Heure& h) {
  // The battery flow is what the hour's sources leave after the load and losses. For example,
  // 1,200 W of PV with a 400 W load gives "charge 800 W". Anything within ±30 W reads as at rest.
  const double batterie = h.pv - h.conso - h.perdu + h.reseau + h.groupe;
  const std::string etat = batterie > 30    ? "charge " + js::nombreFr(batterie) + " W"
                           : batterie < -30 ? "décharge " + js::nombreFr(-batterie) + " W"
                                            : std::string("au repos");
  std::string t = "Production PV " + js::nombreFr(h.pv) + " W · consommation " + js::nombreFr(h.conso) +
                  " W · batteries : " + etat + ", état de charge " + js::nombreFr(h.soc * 100) + " %";
  if (h.reseau > 20) t += " · réseau " + js::nombreFr(h.reseau) + " W";
  if (h.groupe > 20) t += " · groupe " + js::nombreFr(h.groupe) + " W";
  return t;
}

}  // namespace

Json moments(const Json&, const Json& R) {
  const Json& liste = champ(champ(R, "sim"), "heures");
  // Fewer than 24 hours, or no hour list at all, gives no moments.
  if (!liste.is_array() || liste.size() < 24) return Json::array();
  Heure heures[24];
  for (int i = 0; i < 24; ++i) heures[i] = lireHeure(liste[static_cast<std::size_t>(i)]);

  // Midday is the hour from 10 to 14 with the most PV. An hour replaces the current choice only
  // when its PV is strictly higher, so a tie with 12 keeps 12.
  int midi = 12;
  for (int i = 10; i <= 14; ++i)
    if (heures[i].pv > heures[midi].pv) midi = i;
  // The backup relay: the first hour before 6 h with grid or generator supply, else the first after
  // 18 h, else the last one of the day.
  int avant = -1, apres = -1, derniere = -1;
  for (int i = 0; i < 24; ++i) {
    // Hours where grid plus generator supply 20 W or less never count as a relay.
    if (heures[i].reseau + heures[i].groupe <= 20) continue;
    if (i < 6 && avant < 0) avant = i;
    if (i > 18 && apres < 0) apres = i;
    derniere = i;
  }
  const int relais = avant >= 0 ? avant : apres >= 0 ? apres : derniere;

  Json m = Json::array();
  const auto ajouter = [&](int h, const std::string& titre, const char* txt) {
    m.push_back({{"h", h}, {"titre", titre}, {"txt", txt}, {"texte", texteHeure(heures[h])}});
  };
  ajouter(midi, "Milieu de journée", "Le champ PV alimente les appareils ; le surplus recharge les batteries.");
  // The evening moment is always 20 h, whatever the data.
  ajouter(20, "Soirée", "Les batteries prennent le relais du soleil.");
  if (relais >= 0) {
    // The relay is titled as the generator only when the generator supplies more than the grid in
    // that hour. On a tie it is titled as the grid.
    const bool groupe = heures[relais].groupe > heures[relais].reseau;
    ajouter(relais, std::string("Relais ") + (groupe ? "du groupe électrogène" : "du réseau"),
            "La source d'appoint alimente les appareils (et recharge les batteries si prévu).");
  } else {
    // Without any relay hour, the third moment is the night at 3 h.
    ajouter(3, "Nuit", "Les batteries alimentent les appareils prioritaires.");
  }
  return m;
}

}  // namespace tessaro::images
