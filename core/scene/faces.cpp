/*
 * Builds the faces that can carry panels, in the building frame, and writes them turned into the
 * scene frame. faces picks the case: one ground face, one flat face above the slab, or one or two
 * sloped sides. faceEnPente places a side by its eave corner and gives it an up-slope axis and an
 * upward normal. ecrireFace turns every vector by the building rotation. Tilt and azimuth come
 * from the turned normal only for sloped sides; ground and flat faces report tilt 0 and azimuth
 * 180.
 */
#include "scene/faces.h"

#include <cmath>

#include "commun/maths.h"
#include "soleil/angles.h"

namespace tessaro::scene {

namespace {

// The flat face sits at wall height + 0.05 m; for example, h = 3.2 gives 3.25 m.
constexpr double dessusDalle = 0.05;  // [m] flat face above the wall top

// The origin and normal keep their defaults, so the field lies at y = 0, centred on the origin,
// over L × l.
Face faceSol(const Batiment& b) {
  Face f;
  f.genre = GenreFace::Sol;
  f.nom = "sol";
  f.largeur = b.L;
  f.longueur = b.l;
  return f;
}

Face facePlate(const Batiment& b) {
  Face f;
  f.genre = GenreFace::Plate;
  f.nom = "plat";
  f.hauteur = b.h + dessusDalle;
  f.origine = {0, f.hauteur, 0};
  f.largeur = b.L;
  f.longueur = b.l;
  return f;
}

// One side of a pitched roof; `nord` is the side whose slope faces north (eave at z = −l/2).
Face faceEnPente(const Batiment& b, bool nord) {
  const bool unPan = b.toit == "1pan";
  // Example for "2pans" with l = 9 and a 15° slope: run 4.5, rise 4.5 × tan 15° ≈ 1.206, slant
  // length 4.5 ÷ cos 15° ≈ 4.659.
  const double course = unPan ? b.l : b.l / 2;  // horizontal run from eave to ridge [m]
  const double montee = course * tanDeg(b.pente);
  Face f;
  f.genre = GenreFace::Pente;
  f.nom = nord ? "nord" : "sud";
  // On "4pans" each end shrinks by l/2. With L = 12 and l = 9 the usable width is 12 − 9 = 3 m.
  f.retrait = b.toit == "4pans" ? b.l / 2 : 0;
  f.origine = {-b.L / 2 + f.retrait, b.h, nord ? -b.l / 2 : b.l / 2};
  f.axeX = {1, 0, 0};
  // The north eave is at z = −l/2, so going up its slope moves towards +z; the south side mirrors
  // this.
  f.axeV = normaliser({0, montee, nord ? course : -course});
  Vecteur3 n = vectoriel(f.axeX, f.axeV);
  // The normal is flipped if needed so that it always points upwards, whichever side is built.
  if (n.y < 0) n = -1.0 * n;
  f.n = normaliser(n);
  f.largeur = b.L - 2 * f.retrait;
  f.longueur = course / cosDeg(b.pente);
  return f;
}

}  // namespace

std::vector<Face> faces(const Batiment& b, const ReglagesChamp& c) {
  if (poseAuSol(b, c)) return {faceSol(b)};
  if (b.estPlat() || c.pose == "triangle") return {facePlate(b)};
  // pan1 is "nord" unless the project set "sud", so a single-slope roof gets the north face by
  // default.
  if (b.toit == "1pan") return {faceEnPente(b, b.pan1 != "sud")};
  return {faceEnPente(b, true), faceEnPente(b, false)};
}

double inclinaisonDe(const Vecteur3& n) {
  // Clamping keeps acos defined when rounding pushes a unit component slightly past ±1.
  const double y = std::max(-1.0, std::min(1.0, n.y));
  return enDegres(maths::acos(y));
}

// A normal towards +z (south) gives atan2(0, −1) = 180°, towards −z gives 0°, and towards +x
// (east) gives 90°.
double azimutDe(const Vecteur3& n) { return reduire360(enDegres(maths::atan2(n.x, -n.z))); }

Json ecrireFace(const Face& f, double rot) {
  const Vecteur3 n = tourner(f.n, rot);
  return {{"nom", f.nom},
          {"sol", f.genre == GenreFace::Sol},
          {"origine", calc::ecrireVecteur(tourner(f.origine, rot))},
          {"axeX", calc::ecrireVecteur(tourner(f.axeX, rot))},
          {"axeV", calc::ecrireVecteur(tourner(f.axeV, rot))},
          {"n", calc::ecrireVecteur(n)},
          {"largeur", f.largeur},
          {"longueur", f.longueur},
          {"hauteur", f.hauteur},
          {"retrait", f.retrait},
          {"incl", f.genre == GenreFace::Pente ? inclinaisonDe(n) : 0.0},
          {"az", f.genre == GenreFace::Pente ? azimutDe(n) : 180.0}};
}

}  // namespace tessaro::scene
