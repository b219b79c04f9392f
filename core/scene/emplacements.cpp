#include "scene/emplacements.h"

namespace tessaro::scene {

namespace {

constexpr double hauteurMurale = 1.2;  // [m]
constexpr double hauteurAuSol = 0.3;   // [m] on a concrete pad

struct Place {
  double x = 0;        // from the west wall's line −L/2 [m]
  double sens = -1;    // front direction along x on the west side
  bool auSol = false;
};

Place placeSelon(std::string_view position, bool champAuSol) {
  if (champAuSol) return {-2, -1, true};
  if (position == "local") return {0.6, 1, false};
  if (position == "sol") return {-2.2, -1, true};
  return {-0.02, -1, false};  // "mur", and "structure" drawn as on the outside wall
}

}  // namespace

Emplacement emplacements(const Json& P) {
  const Batiment b = lireBatiment(P);
  const Json& eq = champ(P, "equipements");
  const std::string position(texte(champ(eq, "position"), "mur"));
  const bool champAuSol = b.estSol();
  const Place place = placeSelon(position, champAuSol);
  const bool est = !champAuSol && texte(champ(eq, "mur")) == "est";
  const double miroir = est ? -1 : 1;

  Emplacement e;
  e.rot = b.rot;
  e.position = champAuSol ? "champ" : position;
  e.auSol = place.auSol;
  e.hauteurAppareils = place.auSol ? hauteurAuSol : hauteurMurale;
  e.base = tourner({miroir * (-b.L / 2 + place.x), 0, nombre(champ(eq, "decal"), 0)}, b.rot);
  e.dir = tourner({miroir * place.sens, 0, 0}, b.rot);
  e.leLong = tourner({0, 0, 1}, b.rot);
  return e;
}

Json ecrireEmplacement(const Emplacement& e) {
  return {{"base", calc::ecrireVecteur(e.base)}, {"dir", calc::ecrireVecteur(e.dir)},
          {"along", calc::ecrireVecteur(e.leLong)}, {"rot", e.rot},
          {"position", e.position}, {"sol", e.auSol}, {"hauteur", e.hauteurAppareils}};
}

}  // namespace tessaro::scene
