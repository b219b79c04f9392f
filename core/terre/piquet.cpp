/*
 * Computes the resistance of one driven rod with Dwight's formula, then of n rods in parallel by
 * dividing by n and a coefficient that falls as n grows.
 */
#include "terre/piquet.h"

#include "commun/maths.h"

namespace tessaro::terre {

namespace {
constexpr double PI = 3.14159265358979323846;
}

double resistancePiquet(double rho, double L, double d) {
  // Written with negations so that a NaN length or diameter also gives 0.
  if (!(L > 0) || !(d > 0)) return 0;
  return rho / (2 * PI * L) * (maths::log(8 * L / d) - 1);
}

double coefficientPiquets(int n) {
  if (n <= 1) return 1;
  if (n == 2) return 0.9;
  if (n == 3) return 0.85;
  if (n == 4) return 0.8;
  if (n <= 6) return 0.75;
  return 0.7;
}

double resistancePiquets(double r1, int n) {
  if (n < 1) n = 1;
  return r1 / (n * coefficientPiquets(n));
}

}  // namespace tessaro::terre
