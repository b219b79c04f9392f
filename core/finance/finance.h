#pragma once
// The project's economics over its life (TSFinance): financial parameters, investment, yearly cash
// flows with replacements, net present value, internal rate of return, paybacks, net present cost,
// levelised cost of energy, and the financing options (cash, two loans, a lease).
//
// Rates given "in %" are percentages (8 means 8 %); npv and irr work on fractions (0.08).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::finance {

struct Pret {
  double taux = 15;    // yearly rate, %
  double duree = 5;    // years
  double apport = 20;  // down payment, % of the net investment
};

struct Leasing {
  double taux = 18;     // yearly rate, %
  double duree = 5;     // years
  double residuel = 1;  // residual value, % of the net investment
};

struct Parametres {
  std::string devise = "USD";
  double tarif = 0.12;       // grid price per kWh
  double hausseTarif = 3;    // %/year
  double carburant = 1.4;    // fuel price per litre
  double hausseCarb = 3;     // %/year
  double taux = 8;           // discount rate, %
  double inflation = 4;      // %
  double entretien = 1;      // yearly maintenance, % of the investment
  double duree = 25;         // years
  double rachat = 0;         // feed-in price per kWh
  double hausseRachat = 0;   // %/year
  double subvention = 0;     // % of the investment
  double prixBatKwh = 350;   // battery replacement price per kWh
  double prixOndKw = 80;     // inverter replacement price per kW
  double vieOnd = 12;        // inverter life, years
  double croissance = 1;     // yearly growth of the consumption, %
  double co2Reseau = 0.025;  // kg CO2 per kWh of grid
  double co2Pv = 0.02;       // kg CO2 per kWh of PV
  Pret pret1{15, 5, 20};
  Pret pret2{15, 10, 20};
  Leasing leasing{};
  double maintH = 0.5;  // generator maintenance per running hour (the generator model's default)
  // Value of lost load: what a kWh the loads asked for and did not get costs the site (spoiled goods,
  // stopped work), so that no situation gains by cutting the supply. 1 USD/kWh, the low end of the
  // published estimates for grids with frequent outages.
  double coutDefaillance = 1;
};

// Exchange rate of the project's currency: 1 USD = this many units (`eco.tauxChange`); 1 for USD or
// when no rate is set (the indicative prices then stay in USD).
double tauxChange(const Json& projet);
// The note that tells how the indicative prices (given in USD) were used for another currency.
std::optional<std::string> noteDevise(const Json& projet);

// Parameters of a project: its `eco` record (devise, snel → tarif, carburant) and `eco.fin` for the
// rest. An empty or non-numeric value (numeric texts are accepted) takes the default; the money defaults
// (grid and fuel prices, replacement prices, generator maintenance, value of lost load) are USD amounts
// converted with tauxChange.
Parametres par(const Json& projet);
// Parameters from a flat record with the keys of Parametres (what ecrireParametres writes).
Parametres lireParametres(const Json& record);
Json ecrireParametres(const Parametres& f);

// Net present value of flows[0..n) at a rate (fraction): Σ flows[y] ÷ (1 + rate)^y, y from 0.
double npv(const double* flows, std::size_t n, double rate);
// Internal rate of return (fraction) by 100 bisection steps on [−0.99, 1]; none when the NPV keeps
// one sign at both ends.
std::optional<double> irr(const double* flows, std::size_t n);
// Monthly payment of a loan: capital, yearly rate %, years. i = rate ÷ 1200, n = years × 12,
// K·i ÷ (1 − (1 + i)^−n), or K ÷ n at 0 %.
double annuite(double capital, double tauxAnnuel, double annees);

// The one price rule of a bill-of-materials line {nom, dim}: the project's price list (`eco.prix` by
// line name, a typed 0 counting as none), else the price of the equipment record (`R.pan`, `R.ond`,
// `R.bat`, `R.reg`) whose model the designation names, else the indicative price; these last two are in
// USD and are converted with the project's exchange rate (`eco.tauxChange`).
struct PrixLigne {
  double prix = 0;
  const char* source = "aucun";  // "saisi", "fiche", "indicatif" or "aucun"
};
PrixLigne prixLigne(const Json& projet, const Json& R, const Json& ligne);

// The bill of materials R.nomenclature priced line by line by prixLigne, plus the lump sums
// (eco.pose, eco.transport, eco.autres).
struct Chiffrage {
  double materiel = 0;  // Σ unit price × quantity
  double frais = 0;     // lump sums
  int lignes = 0;       // lines of the bill of materials
  int sansPrix = 0;     // lines the rule leaves without a price
  double total() const { return materiel + frais; }
};
Chiffrage chiffrer(const Json& projet, const Json& resultats);

struct Capex {
  double total = 0;
  bool saisi = false;  // the priced bill of materials gave the total
  double pv = 0, bat = 0, fixe = 0;
  int sansPrix = 0;    // lines of the bill of materials without a price
  std::string src;
};
// The project's one investment figure. Indicative estimate: PV = 520·kWp + 60·kW AC, battery =
// 330·kWh, fixed = 0.15·(PV + battery) + 1500, in USD, converted with the project's exchange rate when
// one is set. The priced bill of materials (chiffrer) gives the total when every line has a price;
// while some lines have none it is only a lower bound, and the total is the larger of it and the
// estimate. The total is split in the estimate's proportions.
Capex capex(const Json& projet, const Json& resultats, double kwc, double kwh, double kwac);
Json ecrireCapex(const Capex& c);

// Year totals read by the flows (dispatch result keys).
struct Annee {
  double achat = 0;     // kWh bought from the grid
  double pvUtile = 0;   // kWh of PV used on site
  double vente = 0;     // kWh sold
  double litres = 0;    // generator fuel
  double heuresGE = 0;  // generator running hours
  double servie = 0;    // kWh served to the load
  double nonServie = 0; // kWh the load asked for and did not get (not served, shed)
};
Annee lireAnnee(const Json& totaux);

struct LigneFlux {
  int an = 0;
  double coutProjet = 0, coutSans = 0, gain = 0, cumul = 0, remplacement = 0, tarif = 0, facture = 0;
};

struct Flux {
  std::vector<LigneFlux> annees;
  double van = 0;
  std::optional<double> tri;  // fraction
  std::optional<double> retour, retourActualise;  // years; none when never paid back
  double npcProjet = 0, npcSans = 0, coe = 0, coeSans = 0, gain1 = 0, cumulFin = 0;
};

// Yearly flows over F.duree years. `remplacementBat` is the battery's replacement period in years
// (none when the ageing gave none); `deg` the yearly module degradation in %.
Flux flux(const Annee& projet, const Annee& base, const Parametres& f, double capital,
          std::optional<double> remplacementBat, double kwh, double kwac, double deg);
Json ecrireFlux(const Flux& r);

struct OptionFinancement {
  std::string nom;
  double apport = 0, mensualite = 0, duree = 0 /* years */, total = 0, marge = 0 /* monthly */;
};
// Cash, "Prêt 1", "Prêt 2" and the lease for a capital and the first year's gain.
std::vector<OptionFinancement> financement(double capital, double gain1, const Parametres& f);
Json ecrireFinancement(const std::vector<OptionFinancement>& options);

// Scenario ids and their names, in their fixed order.
Json noms();

}  // namespace tessaro::finance
