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
// The unit price of a bill-of-materials line {nom, dim} and where it comes from: the project's price
// list (`eco.prix` by line name, a typed 0 counting as none), else the price of the equipment record
// (`R.pan`, `R.ond`, `R.bat`, `R.reg`) whose model the designation names, else the indicative price;
// these last two are in USD and are converted with the project's exchange rate (`eco.tauxChange`).
struct PrixLigne {
  double prix = 0;
  const char* source = "aucun";  // "saisi", "fiche", "indicatif" or "aucun"
};
PrixLigne prixLigne(const Json& projet, const Json& R, const Json& ligne);

// economie(P, energy [kWh/year], bill of materials, R): every line priced by prixLigne.
Economie economie(const Json& projet, double energie, const Json& nomenclature, const Json& R = Json::object());
// Payback and cost per kWh that cannot be computed are written null, with "—" in their texts.
Json versJson(const Economie& e);

// dureeVie(P, sim): rows {id, nom, duree, txt} for panels, inverter, battery, structure, solar cables.
// The panel and battery come from `R` (`pan`, `bat`) or the project's materiel; the battery's
// cycles per year and depth from the typical-day simulation (300 and the rated depth without).
Json dureeVie(const Json& projet, const Json& sim, const Json& R);

}  // namespace tessaro::jour
