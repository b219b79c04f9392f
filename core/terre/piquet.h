#pragma once
// The earth electrode made of vertical rods, one formula for every screen and document that prints it.

namespace tessaro::terre {

inline constexpr double D_PIQUET = 0.016;  // copper-bonded steel rod diameter [m]

// Resistance of one driven rod [Ω], Dwight (1936): R1 = ρ ÷ (2π L) × (ln(8L ÷ d) − 1), with ρ the soil
// resistivity [Ω·m], L the driven length [m] and d the rod diameter [m]; 0 when L or d is not positive.
double resistancePiquet(double rho, double L, double d = D_PIQUET);

// Utilisation coefficient η of n rods in line spaced at least 2L: 1 (1 rod), 0.9 (2), 0.85 (3),
// 0.8 (4), 0.75 (5–6), 0.7 (7 and more).
double coefficientPiquets(int n);

// n rods in parallel: Rn = R1 ÷ (n × η).
double resistancePiquets(double r1, int n);

}  // namespace tessaro::terre
