#pragma once
// Where the equipment (inverter, boxes, batteries) stands: its base point on the wall, in the
// technical room, on a plinth or beside a ground field.

#include <string>

#include "scene/projet.h"

namespace tessaro::scene {

struct Emplacement {
  Vecteur3 base;              // base point on the ground [m], scene frame
  Vecteur3 dir;               // front direction of the devices (unit, horizontal)
  Vecteur3 leLong;           // along the wall: the turned +z axis
  double rot = 0;             // building rotation [°]
  std::string position;       // "mur", "local", "sol" or "structure"; "champ" beside a ground field
  bool auSol = false;         // devices on a pad (plinth or ground field) rather than on a wall
  double hauteurAppareils = 1.2;  // height of the devices' base [m]: 1.2 on a wall, 0.3 on the ground
};

// The equipment place of the project (`equipements`: position, mur "ouest"/"est", decal along the
// wall): x = −L/2 − 2 beside a ground field, −L/2 − 0.02 on the outside wall ("mur", "structure"),
// −L/2 + 0.6 inside the technical room ("local"), −L/2 − 2.2 on a plinth ("sol"); z = decal; the east
// wall mirrors x and the front direction. The front looks away from the wall outside, into the room
// inside. Base and directions are turned by the building rotation.
Emplacement emplacements(const Json& P);

// {base, dir, along, rot, position, sol, hauteur}
Json ecrireEmplacement(const Emplacement& e);

}  // namespace tessaro::scene
