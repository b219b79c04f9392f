#pragma once
// The panel layout ("calepinage"): real-size panels placed on the roof sides, or in tilted rows on a
// flat roof or on the ground, until the wanted count is reached; with the capacity of the surface.

#include <array>
#include <string>
#include <vector>

#include "scene/faces.h"

namespace tessaro::scene {

// Panel size on the surface [m]: across the row and up the slope (portrait: width across, length up).
struct TaillePanneau {
  double largeur = 1.134;
  double longueur = 2.278;
};
TaillePanneau tailleSurSurface(const Json& pan, bool portrait);

struct PanneauCalepine {
  std::string id;                    // "P1", "P2"… in placement order
  std::array<Vecteur3, 4> pts{};     // bottom-left, bottom-right, top-right, top-left seen from the front
  Vecteur3 centre;                   // midpoint of the first and third corners
  Vecteur3 n;                        // unit normal towards the front
  double incl = 0;                   // [°]
  double az = 180;                   // [°]
  double haut = 0.12;                // mounting height of the lower structure [m]
  int rangee = 0;
};

struct InfoRangee {
  int n = 0;             // panels in the row
  double longueur = 0;   // row length [m]
  std::string face;      // roof side, empty for tilted rows
};

// A face with what it can take.
struct FaceCalepinee {
  Face face;
  int colonnes = 0;
  int rangees = 0;
};

struct Calepinage {
  std::vector<PanneauCalepine> panneaux;
  std::vector<InfoRangee> rangeesInfo;
  std::vector<FaceCalepinee> faces;
  int capacite = 0;
  double rot = 0;              // building rotation the points were turned by [°]
  bool enRangees = false;      // tilted rows (ground field or flat face) rather than roof sides
  int colonnes = 0;            // tilted rows: panels per full row
  int rangeesMax = 0;          // tilted rows: rows the surface takes
  double pitch = 0;            // tilted rows: row spacing [m]
  double longueurInclinee = 0; // tilted rows: panel length up the slope [m]
  double inclRangee = 0;       // tilted rows: tilt [°]
  double incl = 0, az = 180;   // of the rows, or of the first panel on a roof [°]
  std::string note;
};

// The layout of `voulu` panels of the project's panel record (`pan`), within the capacity.
Calepinage calepinage(const Json& P, int voulu, const Json& pan, const Json& tsdata);

// {panneaux: [{id, pts, centre, n, incl, az, pan, haut, rangee}], rangees, rangeesInfo: [{n, long,
// face}], capacite, faces, [pitch, longueurInclinee, inclRangee, colonnes, rangeesMax, note], incl, az}
Json ecrireCalepinage(const Calepinage& c, const Json& pan);

}  // namespace tessaro::scene
