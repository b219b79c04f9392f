#pragma once
// Site architecture (TSArchi): the one reading of the architecture type and of the load classes that
// every text, drawing sheet and procedure uses, and where the sources arrive after the transfer switches.

#include <string>
#include <string_view>

#include "commun/json.h"

namespace tessaro::sources {

// Architecture types, as [code, text] rows: ess_ac, reseau, hybride_bt, hybride_ht, autonome, busdc.
Json nomsArchi();
// Load classes, as {code: {nom, exemples}}: critique, prioritaire, non.
Json classesCharges();

// The type for the project and its chosen equipment (`R.ond`, `R.bat`, `R.reg`): a storage cabinet with
// its own converter → ess_ac; a grid inverter → ess_ac with a battery, reseau without; an inverter-charger
// or a regulator → busdc; a system without grid → autonome; otherwise hybride_ht with a high-voltage
// battery, else hybride_bt.
std::string typeArchi(const Json& projet, const Json& R);
std::string nomArchi(const Json& projet, const Json& R);

// Whether the system has a public grid (all but autonome, telecom, lampadaire and pompage).
bool avecReseau(std::string_view systeme);

// Class of a load line: its `classe`, else "non" when `prio` is false, else "critique" when its name
// mentions an ATM, a server or rack, an IT UPS, video or camera, alarm, security or access control, else
// "prioritaire".
std::string classe(const Json& charge);
// Class totals {code: {nom, kw, kwh, n}} of the project's needs (qte 1 by default).
Json charges(const Json& projet);
// The shed circuits: the first 5 names of non-priority loads (cut at " ("), "…" beyond, else
// "à préciser (aucune charge à délester saisie)".
std::string delestables(const Json& projet);
bool aDelester(const Json& projet);

// Where the sources arrive after the transfer switches, and who sheds the loads.
std::string arrivee(const std::string& type);
std::string delestageParQui(const Json& projet, const std::string& type);

}  // namespace tessaro::sources
