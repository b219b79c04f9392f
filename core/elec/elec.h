#pragma once
// Electrical verification of the installation's circuits, as a design office does it:
// current-carrying capacity (IEC 60364-5-52 tables, copper), voltage drop, protective conductor
// (adiabatic check of IEC 60364-5-54 over 0.1 s) and the earth electrode made of vertical rods.
// Problems are reported as alerts, never as failures.

#include <array>
#include <string>
#include <vector>

#include "commun/json.h"

namespace tessaro::elec {

inline constexpr std::size_t NB_SECTIONS = 16;
// Standard copper sections, mm².
extern const std::array<double, NB_SECTIONS> SECTIONS;
// Capacities (A) of the sections for 3 loaded XLPE conductors at 30 °C in air (20 °C in ground),
// one row per installation method B, C, D, E, F.
extern const std::array<std::array<double, NB_SECTIONS>, 5> CAPACITES;
inline constexpr char METHODES[] = "BCDEF";

// The project's electrical settings, with their defaults.
struct Reglages {
  char pose = 'C';            // installation method B, C, D (buried), E, F
  bool pvc = false;           // insulation: PVC, else XLPE/EPR ("PR")
  double tAmb = 35;           // air, °C
  double tSol = 25;           // ground, °C
  int groupement = 1;         // circuits grouped
  std::string regime = "TT";  // earthing system
  double ddr = 300;           // residual-current sensitivity, mA
  bool postePrive = false;    // private HV/LV substation
  double scc = 250;           // upstream short-circuit power, MVA
  double transfoKva = 0;      // 0: no transformer
  double ukr = 0;             // %, 0: 6 above 630 kVA, else 4
  double urr = 1;             // %
  double iccBT = 10;          // kA at the LV origin without transformer
  double xd = 0.13;           // generator X''d, per unit
  double kOnd = 1.2;          // inverter fault current, × rated current
  double rhoSol = 100;        // Ω·m
  double lPiquet = 2;         // m
  double dPiquet = 0.016;     // m
  double rCible = 10;         // Ω
  bool paratonnerre = false;
  double ng = 12;             // flashes per km² per year
  double uw = 4000;           // equipment withstand voltage, V
};

// The settings of the project's `elec` record; a "centrale" has a private substation by default, and
// the flash density, unless `elec.ng` sets it, is the site's (param::ngDuProjet: entered, else the
// country table, else by latitude).
Reglages lireReglages(const Json& projet);
// The settings of an `elec`-shaped record alone (no project around it).
Reglages lireElec(const Json& elec, bool centrale = false, double ngPays = 12);
Json ecrireReglages(const Reglages& r);

// The index of the first standard section ≥ s (the last one when s is larger).
std::size_t indexSection(double s);

struct Capacite {
  double iz0 = 0;  // table value, insulation included
  double kt = 1;   // temperature factor
  double kg = 1;   // grouping factor
  double iz = 0;   // iz0 × kt × kg
};
// Capacity of one conductor of section s (mm²) for the method, grouped circuits and air temperature
// (method D reads the ground temperature of the settings).
Capacite capacite(double s, const Reglages& r, char pose, int groupes, double tAir);

double facteurTemperature(bool pvc, char pose, double t);
double facteurGroupement(char pose, int groupes);

// Voltage drop in % of U: b × (ρ L cos φ / S + λ L sin φ) × I / U × 100, ρ = 0.0225 Ω·mm²/m,
// λ = 0.08 mΩ/m; b = 2 for DC and single-phase, √3 for three-phase.
double chuteTension(double i, double l, double s, double u, double b, double cosPhi);

// Protective conductor of a phase section (copper, same material): S up to 16, 16 up to 35, then
// the first standard section ≥ S / 2.
double sectionPE(double s);
// Smallest section that withstands ik3 (A) for 0.1 s: √(I² t) / k, k = 143 (XLPE) or 115 (PVC).
double sectionPEThermique(double ik3, bool pvc);

struct Alerte {
  std::string niveau;  // "orange" or "rouge"
  std::string txt;
};

// One circuit to verify.
struct Circuit {
  std::string id, nom;
  double ib = 0;           // design current, A
  double in = 0;           // protective rating, A
  double u = 400;          // V
  bool triphase = false;   // b = √3, else 2
  bool dc = false;         // cos φ = 1
  double l = 0;            // one-way length, m
  double s0 = 1.5;         // section drawn by the cabling, mm²
  int nc = 1;              // parallel conductors
  char pose = 'C';
  int groupes = 1;
  double tAir = 35;
  double limite = 5;       // advised drop, %
  double limiteMax = 5;    // maximum drop, %
};

struct Ligne {
  double s = 0;            // verified section
  Capacite capacite;       // per conductor
  double iz = 0;           // × nc
  double du = 0;           // %
  double pe = 0;
  bool augmente = false;
  bool parCapacite = false;  // the capacity step raised it
};

// Raises the section one standard step while Iz × nc < In, then while the drop exceeds the maximum
// (up to 300 mm²), and appends the circuit's alerts.
Ligne verifierCircuit(const Circuit& c, const Reglages& r, std::vector<Alerte>& alertes);

// Earth electrode of n vertical rods, with the earthing module's one rod formula (terre/piquet.h:
// Dwight's R1 and Rn = R1 ÷ (n × η)); n grows from 1 until R ≤ target or n = 20. In TT the largest
// admissible resistance is 50 V / IΔn.
struct Terre {
  double rhoSol = 0, l = 0, d = 0, r1 = 0;
  int n = 1;
  double rN = 0, cible = 0, ddrMax = 0;
  bool ok = false;
};
double resistancePiquet(double rho, double l, double d);
Terre terre(const Reglages& r);

Json ecrireLigne(const Circuit& c, const Ligne& l);
Json ecrireTerre(const Terre& t);

}  // namespace tessaro::elec
