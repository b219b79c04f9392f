#pragma once
// Conductors and protective ratings of the cabling: the standard copper sections with the indicative
// current-carrying capacity of flexible cable at 90 °C in air, the standard protective ratings, and
// the choice of a section (with cables in parallel) for a current and a maximum voltage drop.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro::cablage {

inline constexpr double RHO = 0.023;  // copper resistivity at 70 °C [Ω·mm²/m]
inline constexpr double K_MONO = 2;       // drop factor of a two-wire link (DC, single-phase) [–]
inline constexpr double K_TRI = 1.732;    // drop factor of a three-phase link (√3) [–]

inline constexpr std::array<double, 15> SECTIONS = {1.5, 2.5, 4, 6, 10, 16, 25, 35, 50, 70, 95, 120, 150, 185, 240};
// Capacity [A] of each section above: flexible copper, 90 °C insulation, in air (indicative).
inline constexpr std::array<double, 15> CAPACITES = {19, 26, 35, 45, 62, 83, 110, 135, 165, 210, 255, 295, 335, 380, 445};
inline constexpr std::array<double, 27> CALIBRES = {6,   10,  16,  20,  25,   32,   40,   50,   63,
                                                    80,  100, 125, 160, 200,  250,  315,  400,  500,
                                                    630, 800, 1000, 1250, 1600, 2000, 2500, 3200, 4000};

// Capacity [A] of a standard section [mm²]; 0 for a section outside the table.
double capacite(double s);
// The first standard rating ≥ x [A]; the largest rating when none is.
double calibre(double x);

// Voltage drop [%] of `n` cables of section s [mm²] in parallel carrying i [A] over the one-way
// length l [m] at u [V]: k·ρ·L·I ÷ (S·n) ÷ U × 100.
double chute(double i, double l, double s, int n, double u, double k);

struct Conducteur {
  double S = 0;  // section [mm²]
  int n = 1;     // cables in parallel
  double du = 0; // voltage drop [%]
};
// The conductor for a current i [A] within a drop duMax [%] over l [m] at u [V] with the factor k:
// for 1 to 8 cables in parallel, the first section from 2.5 mm² whose capacity × parallel × 0.8 ≥ I
// and whose drop ≤ duMax; none → 240 mm² with ceil(I ÷ 356) cables in parallel and its drop.
Conducteur sectionPour(double i, double duMax, double l, double u, double k);

// "95 mm²", "2 × 95 mm²", with an optional prefix before the section: "5G16 mm²", "2 × 5G16 mm²".
std::string texteCable(const Conducteur& c, std::string_view prefixe = {});

}  // namespace tessaro::cablage
