#pragma once
// The steel structure of a ground-mounted field: one table per row of the layout, each carried by
// trusses (front post, rear post, rafter, diagonal) with two purlins and cross bracing in the end bays,
// concrete footings, the exact cut lengths, the 6 m bars to buy (first-fit packing, offcuts), bolts,
// concrete materials, the dimensioned drawings (side view of a truss, top view of the longest table) and
// the step-by-step construction sheet. Stated assumptions: tables of one row of panels as laid out, wind
// up to 120 km/h, firm soil. Lengths in metres, kept to the centimetre.

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::structure {

inline constexpr double BARRE = 6.0;  // commercial bar length [m]

// The five profiles {cle, nom, kgm [kg/m]}: posts, rafters, purlins, diagonals, cross braces.
Json profils();

// Whether the field stands on the ground: mounting "sol", or a "sol" roof with a ground-type mounting.
bool auSol(const Json& projet);

// Bars needed to cut the pieces [m] from 6 m bars: longest piece first, whole bars for the multiples of
// 6 m of a longer piece, then first fit with a 5 mm saw margin.
struct Decoupe {
  int barres = 0;
  double chute = 0;  // offcuts [m]
};
Decoupe decoupe(std::vector<double> pieces);

// The structure of the project's layout (R.pan, R.calepinage), or null when the field is not on the
// ground, has no layout rows or no panel record.
Json calcul(const Json& projet, const Json& R);

// The bill-of-materials lines of the "Structure" category for a result of `calcul`.
Json lignesNomenclature(const Json& s);

// Stores `R.structure` and replaces the generic rail, splice, post and footing lines of the bill of
// materials with the structure's own; leaves R unchanged when `calcul` gives nothing.
void appliquer(const Json& projet, Json& R);

// Side view of one truss, 760 × 500 px, dimensions in centimetres.
std::string svgFerme(const Json& s);
// Top view of the longest table, 760 × 220 px.
std::string svgTable(const Json& s);
// The construction sheet (HTML): summary, drawings, cut list, steel to buy, foundations, method. For the
// dossier the sheet comes without its card and download button. `latitude` orients the setting out.
std::string fiche(const Json& s, double latitude, bool pourDossier);

}  // namespace tessaro::structure
