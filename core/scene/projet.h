#pragma once
// What the scene reads from the project document: the building and its roof, the panel field's
// settings, the site latitude, the panel record and the mounting height; and the building rotation.
// Scene frame: x east, y up, z south, metres; the building is centred on the origin before its
// rotation about the vertical axis.

#include <string>

#include "calc/geometrie.h"
#include "commun/json.h"

namespace tessaro::scene {

using calc::Vecteur3;

// The building and its roof (`batiment`).
struct Batiment {
  std::string toit = "2pans";  // "plat", "1pan", "2pans", "4pans" or "sol" (no roof: a ground field)
  double L = 12;               // length along x [m]
  double l = 9;                // width along z [m]
  double h = 3.2;              // wall height [m]
  double pente = 15;           // roof slope [°]
  double rot = 0;              // rotation about the vertical axis [°]
  std::string pan1 = "nord";   // the one face of a single-slope roof
  bool estSol() const { return toit == "sol"; }
  bool estPlat() const { return toit == "plat"; }
};
Batiment lireBatiment(const Json& P);

// The panel field's settings (`champ`).
struct ReglagesChamp {
  std::string pose = "surimpose";  // mounting type key
  std::string face = "auto";       // "auto", "nord" or "sud"
  double incl = 0;                 // row tilt [°], 0 = recommended
  double az = 180;                 // row azimuth [°] when azAuto is false
  bool azAuto = true;
  bool portrait = true;
  double espacement = 0.02;        // gap between panels [m]
  double marge = 0.4;              // margin to the edges [m]
  double rangeeEcart = 0;          // row pitch forced by the user [m], 0 = computed
};
ReglagesChamp lireReglagesChamp(const Json& P);

// A ground-mounted array: roof "sol", or one of the ground mountings.
bool poseAuSol(const Batiment& b, const ReglagesChamp& c);

// Site latitude [°]: `site.lat`, else the weather's latitude, else 0.
double latitudeDuSite(const Json& P);

// The panel record of the project (`materiel.panneau`) among the library's panels and archive, or the
// library's second panel when that id is not there; null when the library has no panel.
const Json& panneauDuProjet(const Json& P, const Json& tsdata);

// Height of the panels' lower structure above their support for a mounting type [m] (the library's
// POSES; "sol" for an unknown type).
double hauteurDePose(const Json& tsdata, std::string_view pose);

// A point or direction of the building frame turned by the building rotation [°] about y:
// x' = x cos r − z sin r, z' = x sin r + z cos r.
Vecteur3 tourner(const Vecteur3& v, double rot);

Vecteur3 normaliser(const Vecteur3& v);
Vecteur3 vectoriel(const Vecteur3& a, const Vecteur3& b);

}  // namespace tessaro::scene
