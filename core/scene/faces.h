#pragma once
// The surfaces that can take panels: a ground field, a flat face on the roof slab, or the two sides of
// a pitched roof.

#include <string>
#include <vector>

#include "scene/projet.h"

namespace tessaro::scene {

enum class GenreFace { Sol, Plate, Pente };

// One face, in the building frame (before the building rotation).
struct Face {
  GenreFace genre = GenreFace::Sol;
  std::string nom;            // "sol", "plat", "nord" or "sud"
  Vecteur3 origine;           // eave corner of a roof side; the face's centre otherwise [m]
  Vecteur3 axeX{1, 0, 0};     // along the eave
  Vecteur3 axeV{0, 0, -1};    // up the slope (a flat face: towards the north)
  Vecteur3 n{0, 1, 0};        // unit normal, upwards
  double largeur = 0;         // usable width along axeX [m]
  double longueur = 0;        // slant length up the slope, or depth of a flat face [m]
  double hauteur = 0;         // height of a flat face [m]
  double retrait = 0;         // lateral shrink of each end of a hipped roof side [m]
};

// The faces of the project:
//   - a ground field (roof "sol", or a mounting "sol", "carport", "poteau", "suiveur"): one ground face
//     of the field's length and width;
//   - a flat roof, or triangles on any roof: one flat face at wall height + 0.05 m;
//   - a pitched roof: the "nord" and "sud" sides ("1pan": only `batiment.pan1`), each from its eave:
//     rise = run × tan(slope), slant length = run ÷ cos(slope), run = half the width (the whole width
//     on a single-slope roof), ends shrunk by half the width on a hipped ("4pans") roof.
std::vector<Face> faces(const Batiment& b, const ReglagesChamp& c);

double inclinaisonDe(const Vecteur3& n);  // [°] from the normal
double azimutDe(const Vecteur3& n);       // [°] atan2(n.x, −n.z) brought into [0, 360)

// A face as JSON in the scene frame (turned by the building rotation): {nom, sol, origine, axeX, axeV,
// n, largeur, longueur, hauteur, retrait, incl, az}.
Json ecrireFace(const Face& f, double rot);

}  // namespace tessaro::scene
