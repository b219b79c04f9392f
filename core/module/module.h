#pragma once
// The module's single-diode model: De Soto, Klein and Beckman (2006), "Improvement and validation of a
// model for photovoltaic array performance", Solar Energy 80(1), 78–88 (the five-parameter model of the
// CEC library). Five parameters fitted on the datasheet at STC, moved to the operating irradiance and
// cell temperature, then the current at a voltage, the open-circuit voltage and the maximum power point.
// Irradiance S in W/m², cell temperature Tc in °C, voltages in V, currents in A.

#include <optional>
#include <string>

#include "commun/json.h"

namespace tessaro::module {

inline constexpr double boltzmann = 8.617333262e-5;  // [eV/K]
inline constexpr double tReference = 298.15;         // [K]
inline constexpr double bandeInterdite = 1.121;      // band gap at the reference temperature [eV]
inline constexpr double penteBandeInterdite = -0.0002677;  // its relative change [1/K]

// The five parameters at one condition.
struct ParametresDiode {
  double IL = 0;   // light current [A]
  double I0 = 0;   // diode saturation current [A]
  double Rs = 0;   // series resistance [Ω]
  double Rsh = 0;  // shunt resistance [Ω]
  double a = 0;    // modified ideality factor n·Ns·k·T/q [V]
};

// The model's self-check against the datasheet.
struct Controle {
  double pStc = 0;     // MPP power at 1000 W/m², 25 °C [W]
  double gamma = 0;    // power coefficient between 25 and 45 °C [%/K]
  double rend200 = 0;  // efficiency at 200 W/m² relative to STC [-]
};

// The fitted parameters at STC (1000 W/m², 25 °C).
struct ParametresReference {
  ParametresDiode stc;
  double aIsc = 0;  // short-circuit current temperature coefficient [A/K]
  double n = 0;     // ideality factor [-]
  int Ns = 0;       // cells in series
  double pmp = 0;   // datasheet vmp·imp [W]
  Controle controle;
};

// An operating point.
struct PointFonctionnement {
  double p = 0;    // [W]
  double v = 0;    // [V]
  double i = 0;    // [A]
  double voc = 0;  // [V]
};

// De Soto et al. (2006) translation to irradiance S and cell temperature Tc, with s = max(S, 0)/1000:
// IL = s·(IL,ref + aIsc·(Tc − 25)); Eg = 1.121·(1 − 0.0002677·(Tc − 25)) eV;
// I0 = I0,ref·(T/298.15)³·exp(Eg,ref/(k·298.15) − Eg/(k·T)); a = a,ref·T/298.15; Rsh = Rsh,ref/s
// (1e12 Ω in the dark); Rs unchanged.
ParametresDiode conditions(const ParametresReference& ref, double S, double Tc);

// w with w + ln w = L, that is W(e^L) for the principal branch of the Lambert W function, without
// evaluating e^L when it would overflow. Fourth-order Fritsch–Shafer–Crowley steps from L − ln L (L > 1.5)
// or e^L/(1 + 0.8·e^L), until a step is below 1e-6·w (the error left is of the order of its fourth power);
// below L = −20 the series e^L·(1 − e^L) is exact to the last bit (at L = −3 it would still be 1.7e-4 short,
// a current error of about 1 mA). A positive `depart` replaces the first estimate (a nearby solution).
double wExp(double L, double depart = 0);

// Current at the module voltage V, explicit through the Lambert W function (Jain and Kapoor 2004, Solar
// Energy Materials and Solar Cells 81, 269–277): with L = ln(Rs·I0·Rsh/(a·(Rs + Rsh))) + Rsh·(Rs·(IL +
// I0) + V)/(a·(Rs + Rsh)), I = (Rsh·(IL + I0) − V)/(Rs + Rsh) − (a/Rs)·W(e^L); the plain diode equation
// when Rs < 1e-9 Ω.
double courant(double V, const ParametresDiode& p);

// Open-circuit voltage [V]; 0 in the dark. At I = 0 the series resistance carries no current, so the
// diode equation IL − I0·(exp(V/a) − 1) − V/Rsh = 0 has the explicit root
// V = Rsh·(IL + I0) − a·W(Rsh·I0/a·exp(Rsh·(IL + I0)/a)) (Jain and Kapoor 2004): one W evaluation where a
// bisection of I(V) would need sixty current evaluations.
double voc(const ParametresDiode& p);

// Maximum power point: the root of dP/dV = I + V·dI/dV on [0, Voc]. I is concave and decreasing there, so
// P is strictly concave and the root unique; Newton steps on the analytic derivatives of the explicit
// current, kept inside a shrinking bisection bracket, reach it to about 1e-12 V in four or five current
// evaluations (a golden-section search needs some thirty for 1e-4 V). The search starts at `depart`·Voc
// (0.8 unless a fraction in (0, 1) is given, such as the previous hour's Vmp/Voc). Zero in the dark,
// without evaluating the diode.
PointFonctionnement mpp(const ParametresDiode& p, double depart = 0);

// The datasheet values the fit reads.
struct FicheModule {
  std::string nom;    // id or model, for messages
  double voc = 0;     // [V]
  double isc = 0;     // [A]
  double vmp = 0;     // [V]
  double imp = 0;     // [A]
  double gv = -0.27;  // Voc temperature coefficient [%/K]
  double gi = 0.045;  // Isc temperature coefficient [%/K]
  double cel = 0;     // number of cells, 0 when unknown
};

// The fields of a panel record; nothing, with a French message in `erreur`, when one of voc, isc, vmp,
// imp is missing or not positive (the fit needs all four).
std::optional<FicheModule> lireFiche(const Json& panneau, std::string& erreur);

// Cells in series: round(Voc/0.72); with `cel`, each of cel, cel/2, cel/3, cel/4 that is whole and puts
// Voc per cell between 0.6 and 0.8 V replaces it when at least as close to 0.7 V per cell (half-cut
// modules are two halves in parallel).
int cellulesEnSerie(const FicheModule& fiche);

// Fit for one modified ideality factor a [V] through short circuit, open circuit and the maximum power
// point (the MPP equation solved for Rsh at each trial Rs, then dP/dV = 0 at the MPP solved for Rs).
// Nothing when no shunt resistance reaches the MPP.
std::optional<ParametresDiode> ajuste(const FicheModule& fiche, double a);

// The reference parameters: for n = 0.85, 0.90 … 1.80 the fit whose Voc temperature slope between 15 and
// 35 °C is closest to gv·Voc, refined by bisection on n; without any fit, the fixed fallback (n = 1.2,
// Rs 0.2 Ω, Rsh 400 Ω). Computed each call; `parametres` keeps them.
ParametresReference ajusterParametres(const FicheModule& fiche);

// The same, memoised under every value the fit reads (voc, isc, vmp, imp, gv, gi, cel).
ParametresReference parametres(const FicheModule& fiche);

// The maximum power point at S and Tc of the memoised parameters.
PointFonctionnement point(const FicheModule& fiche, double S, double Tc);

// The power at the imposed module voltage V [W]: V·I(V) when the current is positive, else 0.
double puissanceA(const FicheModule& fiche, double S, double Tc, double V);

Json ecrireParametres(const ParametresReference& p);
Json ecrireDiode(const ParametresDiode& p);
Json ecrirePoint(const PointFonctionnement& p);
// {IL, I0, Rs, Rsh, a} (and aIsc for the reference parameters) read back; missing values are 0.
ParametresDiode lireDiode(const Json& p);
ParametresReference lireReference(const Json& p);

}  // namespace tessaro::module
