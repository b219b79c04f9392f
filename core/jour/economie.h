#pragma once
// The quick economy of the recalculation and the expected lifetimes of the main equipment.

#include <optional>
#include <string>

#include "commun/json.h"

namespace tessaro::jour {

struct Economie {
  double invest = 0;       // priced lines + installation + transport + other [currency]
  int sansPrix = 0;        // bill-of-materials lines without a price
  double gainReseau = 0;   // grid energy saved [currency/year]
  double gainGroupe = 0;   // fuel saved [currency/year]
  double litres = 0;       // fuel saved [l/year]
  double gain = 0;         // [currency/year]
  std::optional<double> retour;   // payback [years]; none without saving
  std::optional<double> coutKwh;  // cost per kWh over 25 years; none without energy
};
// economie(P, energy [kWh/year], bill of materials): prices from `eco.prix` by line name.
Economie economie(const Json& projet, double energie, const Json& nomenclature);
// Payback and cost per kWh that cannot be computed are written null, with "—" in their texts.
Json versJson(const Economie& e);

// dureeVie(P, sim): rows {id, nom, duree, txt} for panels, inverter, battery, structure, solar cables.
// The panel and battery come from `R` (`pan`, `bat`) or the project's materiel; the battery's
// cycles per year and depth from the typical-day simulation (300 and the rated depth without).
Json dureeVie(const Json& projet, const Json& sim, const Json& R);

}  // namespace tessaro::jour
