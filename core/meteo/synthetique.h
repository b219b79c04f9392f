#pragma once
// The synthetic hourly year of a site, built from its twelve monthly means when no measured or
// downloaded year exists. Reproducible: the same site and means give the same year, bit for bit, in
// the native engine and in the page.
//
// Days: daily clearness indexes drawn from the Bendt et al. (1981) distribution of the month
// (stratified draw, shuffled, with the day-to-day persistence of Aguiar, Collares-Pereira and Conde
// (1988), Solar Energy 40(3), 269–279, reduced to a blend with the previous day), rescaled so that each
// month holds its mean exactly. Hours: the Collares-Pereira and Rabl (1979) profile of the global
// irradiation, Solar Energy 22(2), 155–164, eq. 11. Temperature: a daily cycle between the month's
// minimum (06:00) and maximum (15:00) whose amplitude grows with the day's clearness.

#include <array>
#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::meteo {

struct MoisSynthetique {
  double ghi = 0;   // mean daily global horizontal irradiation [kWh/m²/day]
  double tmin = 0;  // mean daily minimum air temperature [°C]
  double tmax = 0;  // mean daily maximum air temperature [°C]
  double vent = 1;  // mean wind speed [m/s]
};

struct DonneesSynthetiques {
  double lat = 0;  // [°] north positive
  double lon = 0;  // [°] east positive
  std::array<MoisSynthetique, 12> mois{};
  std::string source;  // name of the monthly means' source, for the series' description
};

// The hourly year, in local solar time (hour index 0 = 1 January 00:00 solar time).
struct AnneeSynthetique {
  std::vector<double> ghi;  // [W/m²], 8,760 values
  std::vector<double> ta;   // [°C]
  std::vector<double> ws;   // [m/s]
};

// The monthly inputs of a project document: site coordinates, `meteo.ghi` (else typical tropical
// defaults), `tmin`/`tmax` (else `t` ∓ 5 °C, else 20 and 31 °C), `vent` (else 1 m/s).
DonneesSynthetiques donneesSynthetiques(const Json& projet);

// Seed of the site's generator: round((lat + 90)·1000)·7919 + round((lon + 180)·1000).
double graineSynthetique(double lat, double lon);

// Daily extraterrestrial horizontal irradiation [Wh/m²] for day n (1–365): solar constant 1361 W/m²,
// Cooper's declination (Duffie and Beckman, eq. 1.10.3 with 1.6.1a).
double irradiationExtraterrestreJour(double lat, int n);

// Fills `annee` (its vectors are resized to 8,760 and reused).
void construireAnneeSynthetique(const DonneesSynthetiques& donnees, AnneeSynthetique& annee);
// The same year, built once for given inputs and kept (eight sites, the oldest dropped): each
// recalculation of a project without a measured year reads it again. Valid until the next call.
const AnneeSynthetique& anneeSynthetique(const DonneesSynthetiques& donnees);

// Collares-Pereira and Rabl (1979) weights of day n (1–365) at the 24 mid-hours of solar time,
// unnormalised: (a + b·cos ω)·(cos ω − cos ωs) for |ω| < ωs. Returns the sum of the 24 weights.
double profilJour(double lat, int n, std::array<double, 24>& poids);

// Share of the daily temperature range reached at the mid-hour: rises from 06:00 to 15:00, falls back
// until 06:00 the next day.
double formeTemperature(int heure);

// The series' description: "année type construite à partir des moyennes mensuelles (SOURCE) : …".
std::string descriptionSynthetique(const std::string& source);

}  // namespace tessaro::meteo
