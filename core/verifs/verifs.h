#pragma once
// The engineering checks of a project (TSU12.verifs): an ordered list of points, each with its group,
// its state ("ok", "att" to review, "err" non-compliant), its text, the correction that applies
// ("tab:<tab>" opens a tab; "auto", "ondN", "batGros", "protect:<key>", "delestage" change the project;
// empty when none) and whether it is a mandatory protection.

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::verifs {

struct Point {
  std::string g;    // group heading
  std::string e;    // "ok", "att", "err"
  std::string t;    // text
  std::string fix;  // correction code, may be empty
  bool obl = false;
};

// The checks of project P (the recalculation's view) with its results R, group by group in the
// order of the checks view.
std::vector<Point> verifs(const Json& projet, const Json& R);

Json versJson(const std::vector<Point>& points);

// Whether the dossier may be produced: no mandatory point in error.
bool peutDossier(const std::vector<Point>& points);

}  // namespace tessaro::verifs
