/*
 * Reads the project document into the building and panel-field settings, filling every missing
 * value from the struct defaults. It also finds the project's panel record and mounting height in
 * the library data. It provides the vector helpers used by the scene: rotation about the vertical
 * axis, normalisation and the cross product. Dimensions and spacings treat 0 as unset, while
 * height, slope, rotation and tilt keep an explicit 0. Lookups that find nothing return a shared
 * static null, so a reference can still be returned.
 */
#include "scene/projet.h"

#include <cmath>

#include "soleil/angles.h"

namespace tessaro::scene {

namespace {

// A function-local static, so panneauDuProjet can return a reference that outlives the call when
// no record exists.
const Json& nul() {
  static const Json n;
  return n;
}

// A number that is set and not zero, else the default (an emptied field reads as unset).
double nombreSaisi(const Json& v, double defaut) {
  // Example: L = 0 or an emptied field reads as 0, so the default 12 m is used; L = 15 is kept.
  const double x = nombre(v, 0);
  return x != 0 ? x : defaut;
}

// Returns the first record with a matching id. For a non-array, or when nothing matches, it
// returns nullptr.
const Json* parId(const Json& liste, std::string_view id) {
  if (!liste.is_array()) return nullptr;
  for (const Json& r : liste) {
    if (texte(champ(r, "id")) == id) return &r;
  }
  return nullptr;
}

}  // namespace

Batiment lireBatiment(const Json& P) {
  const Json& b = champ(P, "batiment");
  Batiment r;
  r.toit = std::string(texte(champ(b, "toit"), r.toit));
  r.L = nombreSaisi(champ(b, "L"), r.L);
  r.l = nombreSaisi(champ(b, "l"), r.l);
  // Height, slope and rotation use nombre, so an explicit 0 is kept: slope 0 and rotation 0 are
  // valid.
  r.h = nombre(champ(b, "h"), r.h);
  r.pente = nombre(champ(b, "pente"), r.pente);
  r.rot = nombre(champ(b, "rot"), r.rot);
  const std::string_view pan1 = texte(champ(b, "pan1"));
  // Any value other than "sud" leaves the default "nord".
  if (pan1 == "sud") r.pan1 = "sud";
  return r;
}

ReglagesChamp lireReglagesChamp(const Json& P) {
  const Json& c = champ(P, "champ");
  ReglagesChamp r;
  r.pose = std::string(texte(champ(c, "pose"), r.pose));
  r.face = std::string(texte(champ(c, "face"), r.face));
  // 0 means the recommended tilt; rangeeEcart 0 below means the pitch is computed.
  r.incl = nombre(champ(c, "incl"), 0);
  r.az = nombre(champ(c, "az"), r.az);
  r.azAuto = booleen(champ(c, "azAuto"), true);
  r.portrait = booleen(champ(c, "portrait"), true);
  r.espacement = nombreSaisi(champ(c, "espacement"), r.espacement);
  r.marge = nombreSaisi(champ(c, "marge"), r.marge);
  r.rangeeEcart = nombre(champ(c, "rangeeEcart"), 0);
  return r;
}

bool poseAuSol(const Batiment& b, const ReglagesChamp& c) {
  return b.estSol() || c.pose == "sol" || c.pose == "carport" || c.pose == "poteau" || c.pose == "suiveur";
}

double latitudeDuSite(const Json& P) {
  const Json& lat = champ(champ(P, "site"), "lat");
  // An explicit site.lat of 0 is used because the test is is_number, not nonzero.
  if (lat.is_number()) return nombre(lat, 0);
  return nombre(champ(champ(P, "meteo"), "lat"), 0);
}

const Json& panneauDuProjet(const Json& P, const Json& tsdata) {
  const std::string_view id = texte(champ(champ(P, "materiel"), "panneau"));
  if (!id.empty()) {
    if (const Json* r = parId(champ(tsdata, "PANNEAUX"), id)) return *r;
    if (const Json* r = parId(champ(tsdata, "ARCHIVE"), id)) return *r;
  }
  // For an empty or unknown id, after both lists are searched, the record at index 1 is used.
  const Json& second = element(champ(tsdata, "PANNEAUX"), 1);
  return second.is_object() ? second : nul();
}

double hauteurDePose(const Json& tsdata, std::string_view pose) {
  const Json& table = champ(tsdata, "POSES");
  const Json& type = champ(table, pose);
  // An unknown mounting type uses the "sol" entry, and a missing height gives 0.8 m.
  const Json& retenu = type.is_object() ? type : champ(table, "sol");
  return nombre(champ(retenu, "hauteur"), 0.8);
}

Vecteur3 tourner(const Vecteur3& v, double rot) {
  // Rotation 0 returns v exactly. Example with 90°: cos = 0 and sin = 1 turn (1, 0, 0) into (0, 0,
  // 1), so east becomes south.
  if (rot == 0) return v;
  const double c = cosDeg(rot), s = sinDeg(rot);
  return {v.x * c - v.z * s, v.y, v.x * s + v.z * c};
}

Vecteur3 normaliser(const Vecteur3& v) {
  const double n = std::sqrt(calc::scalaire(v, v));
  // A zero vector is returned unchanged rather than divided by zero.
  return n > 0 ? (1.0 / n) * v : v;
}

Vecteur3 vectoriel(const Vecteur3& a, const Vecteur3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace tessaro::scene
