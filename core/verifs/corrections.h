#pragma once
// The automatic corrections of the checks (TSU12.corriger / corrigerTout). They change the project
// document only; the caller recalculates. A correction that needs the user returns its message.
//   "auto"          the panel, inverter and battery choices left "manuel" become "modele";
//   "ondN"          the inverter choice "manuel" becomes "modele" and `materiel.auto` false;
//   "batGros"       larger batteries of the same chemistry and voltage within their parallel limit,
//                   else AC coupling with automatic battery and inverter choices;
//   "protect:<key>" the protection is marked provided;
//   "delestage"     nothing changes: the message tells what to untick in the needs tab.

#include <string>
#include <vector>

#include "commun/json.h"
#include "verifs/verifs.h"

namespace tessaro::verifs {

// Applies one correction code to project P (results R, libraries tsdata); returns its message, empty
// when the correction was applied without one. A tab code or an unknown code changes nothing.
std::string corriger(Json& projet, const Json& R, const Json& tsdata, std::string_view fix);

// Applies once each correction that is not a tab of the points not ok; returns the messages of what the
// user has to do.
std::vector<std::string> corrigerTout(Json& projet, const Json& R, const Json& tsdata,
                                      const std::vector<Point>& points);

}  // namespace tessaro::verifs
