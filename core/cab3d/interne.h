#pragma once
// Pieces shared by the room model and the battery supports.

#include <string>

#include "commun/json.h"

namespace tessaro::cab3d {

// A battery's size [m] and mass [kg]; `typiques` when the record gave no size and the typical size of
// its chemistry was taken.
struct Batterie {
  double w = 0, h = 0, d = 0;
  double kg = 25;
  std::string chimie = "LFP";
  bool typiques = false;
  bool plomb() const { return chimie != "LFP"; }
};
Batterie lireBatterie(const Json& record);
// "Dimensions typiques d'une batterie …" when the size is the typical one, else "".
std::string noteDimensions(const Batterie& b);

// Batteries in series and strings in parallel of the project's bank (proposal, else the equipment).
int enSerie(const Json& projet, const Json& R);
int enParallele(const Json& projet, const Json& R);

// Batteries per row of a support: the rack's 1.6 m levels, the plinth's or the wall's 3.4 m rows.
int parRangee(const std::string& type, double largeur);

// A length in metres with a decimal comma and two decimals.
std::string metres(double x);

}  // namespace tessaro::cab3d
