#pragma once
// Operating scenarios of a project (TSFinance.scenario, analyser, optimiser): each scenario runs the
// year's hourly dispatch with its own grid, storage and injection, beside the situation without the
// project, and turns both into cash flows over the project's life. The analysis adds sensitivities,
// the consumption breakdown, the bills without the project, the carbon balance and battery options;
// the optimisation searches the array and storage sizes of lowest net present cost.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commun/json.h"
#include "finance/finance.h"
#include "hybride/dispatch.h"
#include "hybride/equipements.h"

namespace tessaro::finance {

// The load seen by the economics: the dispatch's own profile (8,760 local hours, kW).
struct Charge {
  std::vector<double> kw;
  double energie = 0, pointe = 0;  // kWh/year, kW
  hybride::Parts parts;
};
Charge lireCharge(const Json& load);

// The engine's context: array and inverter powers, yearly degradation (%), the project's grid
// (availability drawn with seed 1) and the DC coupling when the simulation runs in DC.
struct Contexte {
  double kwc = 0, kwac = 0, deg = 0.5;
  std::vector<std::uint8_t> reseau;  // 8,760 flags, 1 = present
  std::string modeReseau;            // "aucun", "permanent", "calendrier", "aleatoire"
  hybride::Couplage couplage;
};
Contexte lireContexte(const Json& ctx);

// Everything the scenarios share, read once from the project.
struct Site {
  const Json* projet = nullptr;
  const Json* resultats = nullptr;
  std::vector<double> pv;  // 8,760 local hours of delivered PV power, kW
  Charge charge;
  Contexte ctx;
  Parametres f;
  hybride::Batterie batterie;
  hybride::Groupe groupe;  // the existing generator (kw 0 when none)
  bool injection = false;  // the project allows selling
  bool delestageCoupure = true;
  Capex capex;
  std::vector<std::string> notes;
};
// An error text when the inputs cannot be simulated (the PV or the load has not 8,760 values).
std::optional<std::string> lireSite(const Json& projet, const Json& resultats, const Json& pvLocal,
                                     const Json& load, const Json& ctx, Site& site);

// The situation without the project of one site for one grid availability: its description and its year.
struct SansProjet {
  const Site* site = nullptr;
  std::vector<std::uint8_t> reseau;
  std::string txt;
  hybride::Totaux t;
};

// Storage reused from one yearly dispatch to the next. The years without the project are kept by site and
// grid availability (most scenarios of a site share the project's grid), so each is simulated once: the
// site's load, battery and generator must not change while a Travail serves it.
struct Travail {
  hybride::Annee annee;
  std::vector<hybride::Cycle> cycles;
  std::vector<double> pile;
  std::vector<std::uint8_t> reseau;
  std::vector<double> zeros = std::vector<double>(8760, 0.0);
  std::vector<SansProjet> sansProjet;
};

struct Scenario {
  std::string id, nom, baseTxt;
  double capital = 0, kwh = 0;
  bool injection = false;
  hybride::Totaux t, base;
  std::optional<hybride::Vie> vie;
  Flux eco;
  double autoconso = 0, autonomie = 0;
  std::vector<OptionFinancement> financement;
  Parametres f;  // the parameters the flows used (feed-in price removed where no power is sold)
};

// One scenario: "autonomie", "hybride", "factures", "venteTotale", "surplus" or "autoconso".
Scenario scenario(const std::string& id, const Site& site, Travail& w);
Json ecrireScenario(const Scenario& s);

// The scenario ids analysed for a system type, the first being the reference.
std::vector<std::string> scenariosDuSysteme(std::string_view systeme, bool rachat);

// The analysis (the engine's `fin`) and the optimisation (`optim`).
Json analyser(Site& site, Travail& w);
Json optimiser(Site& site, Travail& w);

// Entry points on JSON, as the engine calls them: (P, R, pvLocal, load, ctx).
Json analyser(const Json& projet, const Json& resultats, const Json& pvLocal, const Json& load, const Json& ctx);
Json optimiser(const Json& projet, const Json& resultats, const Json& pvLocal, const Json& load, const Json& ctx);
Json scenario(const std::string& id, const Json& projet, const Json& resultats, const Json& pvLocal,
              const Json& load, const Json& ctx);

}  // namespace tessaro::finance
