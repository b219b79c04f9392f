#include "irradiance/rangees.h"

#include <algorithm>
#include <cmath>

#include "commun/maths.h"
#include "soleil/angles.h"

namespace tessaro::irradiance {

double ombreRangee(double elevation, double azimut, const Rangees& r) {
  const double cosEcart = cosDeg(azimut - r.az);
  if (!(elevation > 0) || !(r.w > 0) || !(r.pitch > 0) || cosEcart <= 0) return 0;
  const double alpha = maths::atan2(1.0, tanDeg(90.0 - elevation) * cosEcart);
  const double ombre = r.w - r.pitch * maths::sin(alpha) / maths::sin(alpha + enRadians(r.incl));
  return std::clamp(ombre / r.w, 0.0, 1.0);
}

double masquePassias(double tilt, double gcr) {
  if (!(tilt > 0) || !(gcr > 0)) return 0;
  const double b = enRadians(tilt);
  const double X = 1.0 / gcr;
  const double xc = X * maths::cos(b);
  const double psi = -X * maths::sin(b) * maths::log(std::abs(2 * xc - (X * X + 1))) / 2 +
                     (xc - 1) * maths::atan((xc - 1) / (X * maths::sin(b))) +
                     (1 - xc) * maths::atan(maths::cos(b) / maths::sin(b)) + X * maths::log(X) * maths::sin(b);
  return std::isfinite(psi) ? enDegres(psi) : 0;
}

double perteDiffusPassias(double psi) {
  const double c = cosDeg(psi / 2);
  return 1 - c * c;
}

}  // namespace tessaro::irradiance
