#pragma once
// Short-circuit currents by the impedance method of IEC 60909 at 400 V: grid (with or without an
// HV/LV transformer), generator, and inverters or storage converters seen as current sources; then the
// breaking capacity, the magnetic tripping and the thermal check of the protective conductor.

#include <cmath>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "elec/elec.h"

namespace tessaro::elec {

inline constexpr double UN = 400;  // V, three-phase
using Impedance = std::complex<double>;  // Ω, R + jX
// |Z| as √(R² + X²): sqrt is correctly rounded everywhere, where hypot (std::abs) differs between the
// native and the WebAssembly C libraries in the last bit.
inline double module(Impedance z) { return std::sqrt(z.real() * z.real() + z.imag() * z.imag()); }

struct Source {
  std::string nom;
  std::string type;       // "reseau", "groupe", "onduleur", "pcs"
  bool courant = false;   // current source (inverter, converter): ik fixed, no impedance
  bool secours = true;    // a current source that feeds without the grid and the generator (backed by
                          // storage); a grid inverter without storage only follows them
  Impedance z;            // impedance sources
  double ik = 0;          // A: c = 1.05 at the source's terminals, or the source's fault current
};

Source sourceReseau(const Reglages& r);
Source sourceGroupe(double kva, int unites, const Reglages& r);
// Inverters: (pacMax or pac) / (400 √3) × units × kOnd.
Source sourceOnduleurs(std::string nom, double pacW, int unites, const Reglages& r);
// Storage converters: iac per cabinet (else pac / (400 √3)) × cabinets × kOnd.
Source sourcePcs(std::string nom, double iac, double pacW, int armoires, const Reglages& r);

struct Defaut {
  double ik3 = 0;          // A, largest over the source configurations, c = 1.05
  double ik1 = 0;          // A, smallest of grid or generator alone, c = 0.95; 0 when neither exists
  double ik1Secours = 0;   // A, backup current sources alone
  double icu = 0;          // kA, first standard breaking capacity ≥ ik3
  double im = 0;           // A, 10 × In
  double peThermique = 0;  // mm², smallest PE withstanding ik3 for 0.1 s
  double pe = 0;           // mm², raised to a standard section when the thermal check fails
  bool peOk = true;
  bool declenche = false;
  bool declencheSecours = false;
};

// One AC circuit of length l (m), section s × nc and protective conductor pe, protected by `in`.
// The grid and the generator never feed together (transfer switch); the current sources feed with
// either, and those able to back up (`secours`) also alone.
Defaut courantsDefaut(const std::optional<Source>& reseau, const std::optional<Source>& groupe,
                      const std::vector<Source>& courants, double l, double s, int nc, double pe, double in,
                      bool pvc);

// First standard breaking capacity (kA) at or above ik (A); the largest one beyond.
double pouvoirCoupure(double ik);

// The alert of a circuit whose backup fault current does not trip the magnetic release, or nothing.
std::optional<Alerte> alerteSecours(const Defaut& d, double in, const Reglages& r);

}  // namespace tessaro::elec
