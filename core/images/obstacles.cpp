/*
 * Reads each object in P.obstacles whose x and z are finite, finds its type by id in
 * tsdata.OBSTACLES, and fills height, radius and the square flag from positive-value fallbacks.
 */
#include "images/obstacles.h"

#include <cmath>

namespace tessaro::images {

namespace {

// Returns the first type with a matching id, else a static empty object that carries no h, r, l or
// forme.
const Json& typeObstacle(const Json& tsdata, std::string_view id) {
  static const Json aucun = Json::object();
  for (const Json& t : champ(tsdata, "OBSTACLES"))
    if (texte(champ(t, "id")) == id) return t;
  return aucun;
}

// A positive finite number, else the fallback.
double positif(const Json& v, double defaut) {
  const double x = nombre(v, 0);
  return std::isfinite(x) && x > 0 ? x : defaut;
}

}  // namespace

std::vector<ObstacleVu> obstaclesDuProjet(const Json& P, const Json& tsdata, double hauteurDefaut,
                                          double rayonDefaut) {
  std::vector<ObstacleVu> liste;
  for (const Json& o : champ(P, "obstacles")) {
    if (!o.is_object()) continue;
    const Json& type = typeObstacle(tsdata, texte(champ(o, "type")));
    ObstacleVu v;
    v.x = nombre(champ(o, "x"), 0);
    v.z = nombre(champ(o, "z"), 0);
    if (!std::isfinite(v.x) || !std::isfinite(v.z)) continue;
    v.hauteur = positif(champ(o, "h"), positif(champ(type, "h"), hauteurDefaut));
    // With no own r, type r or type l, the fallback is 2 × rayonDefaut halved: rayonDefaut 1 gives
    // radius 1.
    v.rayon = positif(champ(o, "r"), positif(champ(type, "r"), positif(champ(type, "l"), 2 * rayonDefaut) / 2));
    v.boite = texte(champ(type, "forme")) == "boite";
    liste.push_back(v);
  }
  return liste;
}

}  // namespace tessaro::images
