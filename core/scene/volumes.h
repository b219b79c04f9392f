#pragma once
// The obstacles of the project as shading volumes for the ray casting: boxes, vertical cylinders,
// spheres (tree crowns) and cones, from each obstacle's library record.

#include "calc/rayons.h"
#include "scene/projet.h"

namespace tessaro::scene {

// The volumes of the project's obstacles, in world positions (the building rotation does not move
// them). An obstacle whose type is not in the library is left out. With `avecBatiment`, a real building
// (roof not "sol") is added as a box from the ground to its wall height plus half its width × tan(slope)
// (0 on a flat roof), turned by the building rotation (its axis-aligned bounds).
calc::Obstacles obstacles(const Json& P, bool avecBatiment, const Json& tsdata);

// Whether the study counts the building among the obstacles: the panels stand on the ground (roof
// "sol" or a ground mounting).
bool batimentFaitOmbre(const Json& P);

// The volumes as the ray casting reads them: {forme "boite", min, max, op}, {forme "cyl", c [x, z], r,
// y0, y1, op}, {forme "sphere", c, r, op}, {forme "cone", c [x, z], r, h, op}.
Json ecrireObstacles(const calc::Obstacles& o);

}  // namespace tessaro::scene
