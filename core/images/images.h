#pragma once
// TSImg: the pure part of the report images. The page takes the pictures with its WebGL viewer; the
// framing of each view (scene boxes, roof-view camera with its side choice away from obstacles, top
// view with its dimension lines, earthing and technical-room cameras), the three moments of the
// operation plate and the vector layout plan are computed here, identical natively and in core.wasm.
//
// Coordinates are those of the scene: x towards the east, y up, z towards the south, the building
// centred on the origin, L along x and l along z, turned by `batiment.rot` degrees about the vertical.

#include <string>
#include <utility>
#include <vector>

#include "commun/json.h"

namespace tessaro::images {

// An axis-aligned box of the ground plane, with the top height of what it holds.
struct Boite {
  double x0 = 0, x1 = 0, z0 = 0, z1 = 0, haut = 0;
  bool vide = true;
  void ajouter(double x, double z);
  void unir(const Boite& b);
  double largeur() const { return x1 - x0; }
  double profondeur() const { return z1 - z0; }
  double cx() const { return (x0 + x1) / 2; }
  double cz() const { return (z0 + z1) / 2; }
};

using Coins = std::vector<std::pair<double, double>>;

// The four corners [x, z] of the building's footprint (defaults 10 × 8 m), turned by its rotation
// (x' = x cos θ − z sin θ, z' = x sin θ + z cos θ).
Coins coinsBatiment(const Json& P);
// The box of those corners.
Boite boiteBatiment(const Json& P);
// The box spanning every point of the layout's panels, with the highest panel point as its top; empty
// without panels.
Boite boitePanneaux(const Json& R);
// {batiment {x0, x1, z0, z1}, panneaux {x0, x1, z0, z1, haut} or null, sol}.
Json boites(const Json& P, const Json& R);

// The roof-and-field camera: {cible [x, y, z], dist, yaw, pitch, yaw0, decalage, rayon, penalites}.
// `tsdata` gives the obstacle types (height and radius of an obstacle without its own).
Json cadrageToit(const Json& P, const Json& R, const Json& tsdata);

// The dimensioned top view: {cible, dist, yaw 0, pitch, cotes [{a, b, d, texte}]}.
Json vueDessus(const Json& P, const Json& R);

// The earthing view's camera from the electrode's layout {o, d0, s}; null without it.
Json cadrageTerre(const Json& geo);

// The technical room's realistic camera over its devices [{pos [x, y, z], w, h}]: {cible, dist}.
Json cadrageLocal(const Json& appareils);
// The dimensioned front view of the room over the boxes of its devices [{min [x, y, z], max [x, y, z]}]:
// {cible, dist, cotes}: each box of at least 8 cm × 8 cm standing no lower than −5 cm gets its width and
// height in millimetres.
Json vueFaceLocal(const Json& boites);

// The three moments of the operation plate from the typical day `R.sim.heures` (24 records):
// [{h, titre, txt, texte}], empty without hourly records.
Json moments(const Json& P, const Json& R);

// The layout plan of the panel field seen from above (SVG 1000 × 640), "" without panels.
std::string planCalepinage(const Json& P, const Json& R, const Json& tsdata);

}  // namespace tessaro::images
