#pragma once
// TSHoraire: the quick hourly model of the sizing. A year of DC power per kWp from a simple plane model
// (Erbs, Perez, ASHRAE incidence, Faiman temperature, fixed losses), memoised per site, orientation,
// weather and panel; from it the annual clipping of a candidate inverter and the design temperatures of
// the strings.

#include <array>
#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::production {

struct OrientationChamp {
  double incl = 0;  // [°]
  double az = 180;  // [°] from north
};
// The array's `incl`, else max(10, round(0.9·|lat|)); facing the equator (180 north of it, 0 south),
// turned by the array's `az` when a face other than "auto" is chosen.
OrientationChamp orientation(const Json& projet);

// The hours the quick model reads: the project's own hourly year when it is complete, else a synthetic
// year in solar time.
struct SerieRapide {
  std::vector<double> ghi, ta;  // 8,760 values [W/m²], [°C]
  double debut = 0.5;           // solar time of hour 0's sun, in hours from 1 January 00:00
  bool reel = false;
  std::string src;
};
void serieRapide(const Json& projet, SerieRapide& s);

// Daily extraterrestrial irradiation on a horizontal plane [kWh/m²] of day n.
double h0jour(double lat, int n);

// One hour of the plane at solar time h [h] of day n: {beam·IAM + 0.95·diffuse + 0.95·reflected,
// beam + diffuse + reflected, cos θ}; zero with cos z ≤ 0.017.
struct PlanRapide {
  double g = 0;    // effective [W/m²]
  double brut = 0; // unweighted [W/m²]
  double cosTheta = 0;
};
PlanRapide planRapide(double lat, int n, double h, double ghi, const OrientationChamp& o);

// The year per kWp for the project and a panel temperature coefficient gp [%/K].
struct ProfilRapide {
  std::vector<float> dc;  // DC power per kWp of each hour [kW/kWp]
  double poa = 0, ghi = 0;  // yearly irradiation [kWh/m²]
  double taMin = 0, tcMax = 0;
  bool reel = false;
  std::string src;
  OrientationChamp o;
  // The lit hours by decreasing dc (ties by hour): an inverter limit clips a leading run of them. Not
  // used when an hour is not finite (fini false).
  std::vector<int> parPuissance;
  bool fini = true;
};
// Memoised (about 40 entries, the oldest dropped); without gp, the project's panel's.
const ProfilRapide& profil(const Json& projet, double gp);
const ProfilRapide& profil(const Json& projet);

// A year of kwc [kWp] through an inverter of efficiency eta limited to kwac [kW] (none when ≤ 0) [kWh, kW].
struct BilanRapide {
  double eDC = 0, eAC = 0, ecrete = 0, pMax = 0;
  std::array<double, 12> mois{};
};
inline constexpr double ETA_SANS_FICHE = 0.97;  // the efficiency of an inverter without a sheet
BilanRapide bilan(const ProfilRapide& p, double kwc, double kwac, double eta);

// Annual clipping [%] of kwc on kwac for an inverter without a sheet: clipped ÷ converted DC energy.
// The same bits as the yearly balance; only the clipped hours are visited, so the DC energy (the one part
// independent of kwac) is passed in when several inverters are tried on one array.
double energieDC(const ProfilRapide& p, double kwc);
double ecretage(const ProfilRapide& p, double kwc, double kwac);
double ecretage(const ProfilRapide& p, double kwc, double eDC, double kwac);

// TSHoraire.simuler, .ecretage, .temperatures as JSON.
Json simulerRapide(const Json& projet, double kwc, double kwac, const Json& panneau, const Json& onduleur);
double ecretage(const Json& projet, double kwc, double kwac);
Json temperatures(const Json& projet);
Json ecrireOrientation(const OrientationChamp& o);

}  // namespace tessaro::production
