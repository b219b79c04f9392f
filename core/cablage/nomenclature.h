#pragma once
// The bill of materials (`R.nomenclature`): equipment, DC wiring, battery wiring, AC wiring,
// protections, earthing, fixing and structure, each line {cat, nom, q, u, dim}. `nom` keys the
// project's price list. Quantities in metres and kilograms are rounded up to 0.1, the others up to
// a whole number; lines of quantity 0 are left out.

#include <string>
#include <string_view>

#include "cablage/materiel.h"
#include "commun/json.h"

namespace tessaro::cablage {

Json nomenclature(const Json& projet, const Json& chaines, const Json& cables, const Json& calepinage,
                  const Json& protections, const Materiel& m);

// The library's name of an accessory (its key when the library has none).
std::string accessoire(std::string_view cle);

// Round-up rule of a quantity in unit `u`.
double arrondirQuantite(double q, std::string_view u);

// The rails of one mounting line cut from 4.2 m bars: bars needed and the length of the last one [mm].
struct Barres {
  int n = 0;
  double derniere = 0;
};
Barres barresPourRangee(double longueur);

}  // namespace tessaro::cablage
