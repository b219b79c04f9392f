#pragma once
// The typical-day simulation of the battery bank: the month's PV production laid over the typical
// day, the load profile, and hour by hour the surplus charging the bank, the deficit taken from the
// grid when present, else from the bank down to its floor, then from the generator. Several days are
// chained from 60 % charge so that the reported last day starts from a settled state.

#include <array>

#include "commun/json.h"
#include "jour/profil.h"

namespace tessaro::jour {

struct OptionsSimulation {
  int m = 6;          // month, 0 = January
  int jours = 3;      // days chained
  bool pluie = false; // rainy days: PV × 0.35
};

// Whether the hour h lies in one of the outage windows "a-b, c-d" (a ≤ h < b, wrapping past midnight
// when a > b).
bool dansCoupure(std::string_view coupures, int h);

// Whether the grid can serve the hour: never for "autonome", "telecom", "lampadaire", "pompage",
// otherwise outside the outage windows (`coupures`, default "18-23").
bool reseauPresent(const Json& projet, int h);

// Inputs of one day, as the recalculation has them.
struct EntreeJour {
  Profil pv{};         // AC production of each hour [W]
  Profil conso{};      // load of each hour [W]
  double capacite = 0; // bank [Wh]
  double dod = 0.9;    // usable depth of discharge [–]
  std::array<bool, 24> reseau{};  // grid present at each hour
  bool groupe = false; // a generator covers what the bank cannot
};

struct HeureSimulee {
  double pv = 0, conso = 0, soc = 0, reseau = 0, groupe = 0, nonServi = 0, perdu = 0;  // [W], soc [–]
};
struct ResultatJour {
  std::array<HeureSimulee, 24> heures{};  // the last day
  HeureSimulee totaux;                    // sums of the last day [Wh] (soc: the day's end)
  double socMin = 1;                      // lowest charge ratio over the days [–]
  double profondeur = 0;                  // energy discharged per day ÷ capacity [–]
  double cyclesAn = 0;
  double autonomieH = 0;                  // usable energy ÷ mean hourly load [h]
};
ResultatJour simulerJours(const EntreeJour& e, int jours);

// simuler(P, R, options): PV from the monthly study `R.etude` (the month's DC energy ÷ 30.4 spread
// like the typical day's G; without a study, kWp × GHI × 0.8 on the typical day of the weather),
// times the inverter efficiency (`rend`, 93 % without); the bank of `R.bat` × nbS × nbP.
Json simuler(const Json& projet, const Json& R, const OptionsSimulation& o);
Json versJson(const ResultatJour& r, const EntreeJour& e, const OptionsSimulation& o);

}  // namespace tessaro::jour
