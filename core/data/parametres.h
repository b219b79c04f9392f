#pragma once
// Calculation parameters (TSParam): the hypotheses and coefficients fixed at build time and quoted in
// the calculation notes. Every other module reads them from here.

#include <string_view>

#include "commun/json.h"

namespace tessaro::param {

inline constexpr double R_TERRE_MAX = 10;    // target earth-electrode resistance [Ω]
inline constexpr double RHO_CU = 0.023;      // copper resistivity at 70 °C [Ω·mm²/m]
inline constexpr double DU_DC_MAX = 1.5;     // maximum DC voltage drop [%]
inline constexpr double DU_BAT_MAX = 1;      // maximum voltage drop on the battery side [%]
inline constexpr double DU_AC_MAX = 3;       // maximum AC voltage drop up to the delivery point [%]
inline constexpr double PR_STOCKAGE = 0.68;  // performance ratio with storage [–]
inline constexpr double PR_RESEAU = 0.8;     // performance ratio for grid injection [–]
inline constexpr double K_ISC = 1.25;        // safety factor on Isc [–]
inline constexpr double T_CELLULE_MAX = 70;  // cell temperature for the minimum Vmp [°C]
inline constexpr double DOD_LFP = 0.9;       // usable depth of discharge, lithium iron phosphate [–]
inline constexpr double DOD_PLOMB = 0.5;     // usable depth of discharge, lead-acid [–]
inline constexpr double REND_BAT = 0.95;     // battery efficiency [–]
inline constexpr double REND_OND = 0.95;     // inverter efficiency [–]

// Soil resistivity when the soil is not measured.
struct Sol {
  std::string_view code;
  std::string_view libelle;
  double rho;  // [Ω·m]
};
inline constexpr Sol SOLS[] = {
    {"argile", "Argile / terre végétale humide", 100},
    {"sable", "Sable humide / limon", 200},
    {"laterite", "Latérite", 300},
    {"sableSec", "Sable sec", 1000},
    {"gravier", "Gravier, remblai", 1500},
    {"roche", "Roche", 3000},
};

// Lightning flash density Ng by ISO country code.
struct DensiteFoudre {
  std::string_view pays;
  double ng;  // [impacts/km²/an]
};
inline constexpr DensiteFoudre NG_PAYS[] = {
    {"CD", 10}, {"CG", 10}, {"CM", 8}, {"GA", 10},  {"CF", 8}, {"RW", 10}, {"BI", 10},  {"UG", 10}, {"AO", 6},
    {"ZM", 6},  {"TZ", 6},  {"KE", 6}, {"NG", 6},   {"CI", 6}, {"SN", 3},  {"ML", 2},   {"BF", 3},  {"BJ", 5},
    {"TG", 5},  {"GH", 5},  {"MG", 6}, {"FR", 1.5}, {"BE", 1}, {"MA", 1},  {"TN", 1.5},
};

// Ng of a country, or `defaut` when the country is not listed.
double ngPays(std::string_view pays, double defaut);

// The country whose table values apply to a project: its `pays` code, else the site's, else "CD".
std::string_view paysDuProjet(const Json& projet);

// The flash density of a project's site: the value entered in the earthing settings (`terre.Ng` > 0),
// else the table's value for the country (the project's `pays`, else the site's, else "CD"), else, for
// an unlisted country, 10 within 15° of the equator and 3 beyond (the site's latitude).
double ngDuProjet(const Json& projet);

// TSParam as the page sees it: every key above; SOLS as [code, label, value] rows, NG_PAYS as an
// object keyed by country code.
Json versJson();

}  // namespace tessaro::param
