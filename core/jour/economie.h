#pragma once
// The quick economy of the recalculation and the expected lifetimes of the main equipment.

#include <optional>
#include <string>

#include "commun/json.h"
#include "finance/finance.h"

namespace tessaro::jour {

struct Economie {
  double invest = 0;       // the project's one investment figure (finance::capex) [currency]
  int sansPrix = 0;        // bill-of-materials lines without a price
  std::string src;         // where the investment comes from
  double gainReseau = 0;   // grid energy saved [currency/year]
  double gainGroupe = 0;   // fuel saved [currency/year]
  double litres = 0;       // fuel saved [l/year]
  double gain = 0;         // [currency/year]
  std::optional<double> retour;   // payback [years]; none without saving
  std::optional<double> coutKwh;  // cost per kWh over 25 years; none without energy
};
// The project's one investment figure: the engine's (`R.moteur.fin.capex`) when the engine ran, else
// the same rule (finance::capex) on the sized array (R.chaines × R.pan), inverters (R.ond × materiel.nOnd)
// and storage of R.
finance::Capex investissement(const Json& projet, const Json& R);

// economie(P, energy [kWh/year], investment): the yearly saving on the grid bill and the fuel, the
// payback and the cost per kWh of the investment.
Economie economie(const Json& projet, double energie, const finance::Capex& invest);
// Payback and cost per kWh that cannot be computed are written null, with "—" in their texts.
Json versJson(const Economie& e);

// dureeVie(P, sim): rows {id, nom, duree, txt} for panels, inverter, battery, structure, solar cables.
// The panel and battery come from `R` (`pan`, `bat`) or the project's materiel; the battery's
// cycles per year and depth from the typical-day simulation (300 and the rated depth without).
Json dureeVie(const Json& projet, const Json& sim, const Json& R);

}  // namespace tessaro::jour
