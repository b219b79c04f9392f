#pragma once
// The project's obstacles as the report views see them: ground position, height and radius.

#include <vector>

#include "commun/json.h"

namespace tessaro::images {

struct ObstacleVu {
  double x = 0, z = 0;
  double hauteur = 0;
  double rayon = 0;
  bool boite = false;  // drawn as a square on the plan (type of shape "boite")
};

// Each obstacle of `P.obstacles` with its height (own, else its type's, else `hauteurDefaut`) and its
// radius (own, else its type's, else half its type's width, else `rayonDefaut`); the types come from
// `tsdata.OBSTACLES`.
std::vector<ObstacleVu> obstaclesDuProjet(const Json& P, const Json& tsdata, double hauteurDefaut,
                                          double rayonDefaut);

}  // namespace tessaro::images
