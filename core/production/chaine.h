#pragma once
// The stages of one hour of the production chain, in order: sky (beam and diffuse) → plane (transposition,
// far horizon, near shading) → sensors (incidence, soiling, rear side) → cell temperature → DC (module
// model, module losses, DC cables) → inverter (start-up, MPPT window, conversion, clipping) → AC side.
// `Chaine` holds what does not change from hour to hour; each stage is a pure function of it and of the
// previous stages' results. Nothing here allocates.

#include <array>
#include <vector>

#include "irradiance/iam.h"
#include "irradiance/rangees.h"
#include "irradiance/tableombre.h"
#include "irradiance/transposition.h"
#include "module/module.h"
#include "module/temperature.h"
#include "production/onduleur.h"
#include "production/reglages.h"
#include "production/systeme.h"
#include "soleil/soleil.h"

namespace tessaro::production {

// The inverter side (or the MPPT charger of a DC-coupled system).
struct Conversion {
  bool dc = false;        // DC-coupled: no derating, no MPPT window, no night consumption
  CourbeOnduleur courbe;
  double pacN = 0;        // rated AC power [kW], the unit of the curve
  double pacMax = 0;      // maximum AC power [kW] (infinite for a charger without limit)
  double tPleine = 0;     // full-power temperature [°C]
  bool derating = false;  // thermal derating applies
  double mpptMin = 0, mpptMax = 0;  // MPPT window [V] (0 and ∞ without one)
  double vdem = 0;        // start-up voltage [V]
  double nuit = 0;        // night consumption [kW]
};

// Available AC power at the air temperature ta [kW]: pacMax, less 2.5 % per °C above the full-power
// temperature at ta + 5 °C (the technical room), never below half.
double puissanceDisponible(const Conversion& c, double ta);

struct Chaine {
  // Array.
  int nPan = 0, ns = 1;
  double pStc = 0;    // [W]
  double aire = 0;    // module area × count [m²]
  double etaStc = 0;  // [-]
  module::ParametresReference ref;
  // Plane and optics.
  double incl = 0, az = 180, cosB = 1;
  irradiance::Transposition transposition = irradiance::Transposition::Perez;
  irradiance::ModeleIam iam;
  irradiance::IamDiffus iamDiffus;
  std::vector<double> horizon;  // far-horizon profile [°]
  double cielHorizon = 1;       // sky view factor left by the horizon
  const irradiance::TableOmbre* ombre = nullptr;
  // Rows.
  bool rangees = false;
  irradiance::Rangees geometrieRangees;
  double partRangees = 0;  // share of the array behind another row, (n − 1)/n
  double kDif = 0;         // sky-diffuse loss of the rows
  // Module and bifacial factors.
  double kQ = 1, kL = 1, kM = 1;
  bool optimiseurs = false;
  double bif = 0, kH = 0, vfG = 0, vfS = 0, gcr = 0.4;
  // Temperature.
  bool faiman = false;
  module::PertesThermiques u;
  // DC cables [kW/A²], inverter, AC side.
  double rDC = 0;
  Conversion conversion;
  double cablesAC = 0, fer = 0, cuivre = 0, dispo = 100;  // [%]
  std::array<double, 12> albedo{}, salissure{};
};

// Everything the chain needs, once per simulation. `fer` and `cuivre` are the transformer's losses [%].
struct Transformateur {
  double fer = 0, cuivre = 0;
};
Chaine preparerChaine(const Systeme& sys, const Reglages& r, const module::ParametresReference& ref, bool dc,
                      const Transformateur& transfo, const std::vector<double>& horizon,
                      const irradiance::TableOmbre* ombre);

// ---- stages ----------------------------------------------------------------------------------------

struct Ciel {
  double ghi = 0, dhi = 0, dni = 0;  // [W/m²]
  double zenith = 0;                 // apparent [°]
  double azimut = 0, elevation = 0;  // [°]
  double i0 = 1361;                  // [W/m²]
};
// Beam and diffuse of the hour: the series' own (`dhi`, `dni` ≥ 0) or Erbs (negative values), the Erbs
// diffuse scaled by `facteurDiffus` (the monthly correction). The sun below the horizon: all diffuse.
Ciel ciel(const soleil::PositionSoleil& sol, double ghi, double dhi, double dni, double facteurDiffus, int jour);

struct Plan {
  double poa = 0;    // unshaded plane-of-array irradiance [W/m²]
  double poaH = 0;   // after the far horizon
  double poaS = 0;   // after near and row shading
  double faisceau = 0;  // beam and circumsolar after shading
  double isotrope = 0, bande = 0, reflechi = 0;
  double cosTheta = 0;
  double fo = 0, foE = 0;  // beam fraction cut, electrical effect
};
Plan plan(const Chaine& c, const Ciel& s, double albedo);

struct Capteurs {
  double gIam = 0;  // after the incidence modifiers [W/m²]
  double geff = 0;  // after soiling: the front's effective irradiance
  double rear = 0;  // rear-side irradiance before the bifaciality factor
  double gTot = 0;  // geff + bif·rear
};
Capteurs capteurs(const Chaine& c, const Ciel& s, const Plan& p, double albedo, double salissure);

double tCellule(const Chaine& c, double ta, double poa, double vent);

struct Continu {
  double eNom = 0, p25 = 0, pT = 0, pq = 0, pl = 0, pm = 0;  // [kW]
  double ohm = 0;   // DC cable loss [kW]
  double parr = 0;  // array output [kW]
  module::ParametresDiode diode;  // the module at the hour's irradiance and cell temperature
  module::PointFonctionnement mpp;
};
// The previous lit hour's maximum power points as fractions of their Voc: this hour's searches start
// there (0: the default start).
struct Amorces {
  double a25 = 0;  // at 25 °C
  double aT = 0;   // at the cell temperature
};
Continu continu(const Chaine& c, double gTot, double tc, const Plan& p, Amorces& amorces);

struct Entree {
  double seuil = 0;    // lost below the start-up voltage [kW]
  double fenetre = 0;  // lost outside the MPPT window [kW]
  double puissance = 0;  // inverter input [kW]
  bool diodeEvaluee = false;  // a current at the window limit was computed
};
Entree entree(const Chaine& c, const Continu& d);

struct Alternatif {
  double conversion = 0, ecretage = 0;  // inverter losses [kW]
  double sortie = 0;                    // inverter output [kW]
  double cable = 0, transfo = 0, indispo = 0;  // AC losses [kW]
  double livre = 0;                     // delivered [kW]
};
Alternatif alternatif(const Chaine& c, double puissance, double ta);

}  // namespace tessaro::production
