#pragma once
// Automatic transfer switches (TSCascade): one per extra source, in cascade by default, and the single
// rating rule that the single-line diagram, the main board, the protections and the bill of materials
// share. Its result is stored as `R.cables.cascade` by the cabling stage.

#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::sources {

// Rating lists [A]: breakers (the standard list of the protections, 315 A), transfer switches,
// busbars; standard generator sizes [kVA].
const std::vector<double>& listeCAL();
const std::vector<double>& listeCAL_ATS();
const std::vector<double>& listeBUS();
const std::vector<double>& listeGE();

// The first value of a list ≥ x; above the list, x rounded up to the next 100.
double sup(const std::vector<double>& liste, double x);
// The first breaker rating ≥ x among the ratings ≥ `minimum`.
double calibreAuMoins(double x, double minimum);
// The standard generator size ≥ x [kVA].
double geStd(double kva);

// A transfer switch of an arrangement: its inputs "S1"…, "ATS1"…, or "RESERVE".
struct Inverseur {
  std::vector<std::string> e;
};
struct Montage {
  std::string mode;                 // "cascade", "unique3", "trois", "libre" (as applied)
  std::vector<Inverseur> ats;       // in order: ATS1, ATS2, …
  std::string final;                // "ATSk", "S1", or "" without source
  std::vector<std::string> erreurs; // a refused free arrangement
};

// The arrangement for n non-solar sources from `P.atsMontage` {mode, texte | libre}.
Montage montage(const Json& projet, int n);

// The cascade's result for the project and the results so far (`R.B`, `R.ond`, `R.bat`, `R.reg`,
// `R.cables`): see the interface of TSCascade.calc.
Json calc(const Json& projet, const Json& R);

// The arrangement as one line of text (switches, inputs and roles, arrival, busbar justification).
std::string texteCascade(const Json& resultat);

}  // namespace tessaro::sources
