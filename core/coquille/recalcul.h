#pragma once
// The application's recalculation: rebuilds the results object `R` from the project document `P`
// after every edit, in the fixed order below. Each stage reads the project and what the stages before
// it put into `R`; stages may also settle fields of the project itself (the mounting after a roof
// change, the equipment the sizing chose), which is why the project travels back with the results.
//
// Order of the stages and of the members of `R`:
//   1. start: `R.notes` (texts shown to the user), empty;
//   2. needs `R.B` and sun hours `R.H`;
//   3. archived equipment replaced by verified equipment;
//   4. mounting kept consistent with the roof;
//   5. sizing of the system (`R.pomp`, `R.lamp`, `R.prop`);
//   6. chosen equipment `R.ond`, `R.bat`, `R.reg`;
//   7. strings, panel layout, cables with the transfer-switch cascade, bill of materials, earthing
//      (`R.chaines`, `R.calepinage`, `R.cables`, `R.nomenclature`, `R.terre`);
//   8. yearly shading study under its key (computed when asked, and whenever the hourly engine will run,
//      so that the engine always simulates the same shading whichever screen asked for the results);
//   9. typical days and yearly AC energy (`R.etude`, `R.simMois`, `R.sim`, `R.simPluie`, `R.prodAC`), then
//      the sources and the main board (`R.sources`), which read the typical day's exchanges;
//  10. hourly engine (`R.moteur`, `R.prodRapide`), its checks added to `R.notes`;
//  11. economics (`R.eco`).
// Stages 2, 3, 5, 6 and the strings of stage 7 run the sizing (core/dim); the others join this
// sequence, at their place, through the empty stage functions of recalcul.cpp.
//
// The project is read, never copied whole: a stage that settles a top-level section works on its own
// copy of that section, and only the settled sections travel back (a project may carry megabytes of
// hourly weather that no stage rewrites).

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::coquille {

struct OptionsRecalcul {
  bool avecEtude = false;      // compute the yearly shading study when it is not cached
  Json perso = Json::array();  // the user's stored catalogue (Mon catalogue), applied to the libraries
  int mois = -1;               // month of the typical days (0 = January), -1: the month of lowest sun
  std::string date;            // the caller's calculation date (ISO 8601), written as `R.moteur.date`
  bool series = true;          // false: `R.moteur` without its hourly series (the page's screens read none;
                               // `TSMoteur.serie` hands one out from the engine's cache)
};

struct Recalcul {
  Json sections = Json::object();   // the top-level members of the project the stages settled
  Json R = Json::object();          // the results object
  std::vector<std::string> toasts;  // short messages for the user, in order
};

// Runs every stage on the project.
Recalcul recalculer(const Json& projet, const OptionsRecalcul& options);

// The project as the stages after the sizing read it: the settled sections over the project's own, the
// monthly weather without its hourly series (arrays longer than 12), and without the report's pictures.
Json vueDuProjet(const Json& projet, const Json& sections);

// Stage 4, on the project's building and field sections. A ground field (roof "sol") cannot keep a roof
// mounting: "surimpose", "triangle", "facade" or none become "sol". A roof that stops being "sol" while
// the mounting is still "sol" puts the panels back on the roof: on triangles for a flat roof, on rails
// otherwise, with a toast. The roof is then remembered in `_toitPrec` for the next recalculation.
void accorderPoseEtToit(Json& batiment, Json& champ, std::vector<std::string>& toasts);

}  // namespace tessaro::coquille
