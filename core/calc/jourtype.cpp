#include "calc/jourtype.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "commun/maths.h"
#include "soleil/angles.h"

namespace tessaro::calc {

namespace {

constexpr double constanteSolaire = 1367.0;  // [W/m²], Duffie and Beckman's value for this model

double eccentricite(double n) { return 1.0 + 0.033 * maths::cos(2.0 * pi * n / 365.0); }

// Daily diffuse fraction of the monthly mean (Erbs, Klein and Duffie 1982).
double fractionDiffuseJournaliere(double KT, double omegaS) {
  if (omegaS <= 81.4) return 1.391 + KT * (-3.560 + KT * (4.189 - 2.137 * KT));
  return 1.311 + KT * (-3.022 + KT * (3.427 - 1.821 * KT));
}

// Hourly shares rt (global) and rd (diffuse) of the daily sums at hour angle ω [°].
struct PartsHoraires {
  double rt = 0;
  double rd = 0;
};
PartsHoraires partsHoraires(double omega, double omegaS) {
  if (!(std::abs(omega) < omegaS)) return {};
  const double ws = enRadians(omegaS);
  const double a = 0.409 + 0.5016 * maths::sin(ws - enRadians(60));
  const double b = 0.6609 - 0.4767 * maths::sin(ws - enRadians(60));
  const double cosW = cosDeg(omega);
  const double forme = (cosW - maths::cos(ws)) / (maths::sin(ws) - ws * maths::cos(ws));
  return {pi / 24.0 * (a + b * cosW) * forme, pi / 24.0 * forme};
}

double amplitudeThermique(const MeteoMensuelle& meteo, int m) {
  const double tmax = meteo.tmax[m];
  const double tmin = meteo.tmin[m];
  return std::isfinite(tmax) && std::isfinite(tmin) ? (tmax - tmin) / 2.0 : 5.0;
}

std::array<double, 12> lireDouze(const Json& valeurs, double defaut) {
  std::array<double, 12> douze{};
  for (std::size_t m = 0; m < 12; ++m) douze[m] = nombre(element(valeurs, m), defaut);
  return douze;
}

}  // namespace

double declinaison(double n) { return 23.45 * sinDeg(360.0 * (284.0 + n) / 365.0); }

SoleilJour soleil(double lat, double n, double h) {
  const double omega = (h - 12.0) * 15.0;
  const double d = enRadians(declinaison(n));
  const double phi = enRadians(lat);
  const double sinAlt =
      std::clamp(maths::sin(phi) * maths::sin(d) + maths::cos(phi) * maths::cos(d) * cosDeg(omega), -1.0, 1.0);
  const double alt = maths::asin(sinAlt);
  double denominateur = maths::cos(alt) * maths::cos(phi);
  if (std::abs(denominateur) < 1e-9) denominateur = 1e-9;
  const double cosAz = std::clamp((maths::sin(d) - sinAlt * maths::sin(phi)) / denominateur, -1.0, 1.0);
  double az = enDegres(maths::acos(cosAz));
  if (omega > 0) az = 360.0 - az;

  SoleilJour s;
  s.alt = enDegres(alt);
  s.az = az;
  s.v = {maths::cos(alt) * sinDeg(az), sinAlt, -maths::cos(alt) * cosDeg(az)};
  return s;
}

double angleCoucher(double lat, double decl) {
  return enDegres(maths::acos(std::clamp(-tanDeg(lat) * tanDeg(decl), -1.0, 1.0)));
}

double H0(double lat, double n) {
  const double d = declinaison(n);
  const double ws = enRadians(angleCoucher(lat, d));
  const double forme = cosDeg(lat) * cosDeg(d) * maths::sin(ws) + ws * sinDeg(lat) * sinDeg(d);
  return 24.0 / pi * constanteSolaire * eccentricite(n) * forme / 1000.0;
}

MeteoMensuelle lireMeteoMensuelle(const Json& meteo) {
  constexpr double inconnu = std::numeric_limits<double>::quiet_NaN();
  MeteoMensuelle m;
  m.lat = nombre(champ(meteo, "lat"), 0);
  m.ghi = lireDouze(champ(meteo, "ghi"), 0);
  m.t = lireDouze(champ(meteo, "t"), 0);
  m.tmax = lireDouze(champ(meteo, "tmax"), inconnu);
  m.tmin = lireDouze(champ(meteo, "tmin"), inconnu);
  return m;
}

JourneeType journee(const MeteoMensuelle& meteo, int m) {
  const int n = jourTypeDuMois[m];
  const double H = meteo.ghi[m];
  const double omegaS = angleCoucher(meteo.lat, declinaison(n));
  const double h0 = H0(meteo.lat, n);
  const double KT = h0 > 0 ? std::clamp(H / h0, 0.1, 0.8) : 0.8;
  const double D = H * fractionDiffuseJournaliere(KT, omegaS);
  const double amplitude = amplitudeThermique(meteo, m);

  JourneeType jour{};
  double sommeG = 0;
  for (int heure = 0; heure < 24; ++heure) {
    HeureType& x = jour[heure];
    x.h = heure + 0.5;
    const PartsHoraires r = partsHoraires((x.h - 12.0) * 15.0, omegaS);
    x.G = std::max(0.0, r.rt * H * 1000.0);
    x.D = std::min(x.G, std::max(0.0, r.rd * D * 1000.0));
    x.B = std::max(0.0, x.G - x.D);
    x.s = soleil(meteo.lat, n, x.h);
    x.ta = meteo.t[m] + amplitude * maths::cos(2.0 * pi * (x.h - 15.0) / 24.0);
    sommeG += x.G;
  }
  if (sommeG > 0) {
    const double k = H * 1000.0 / sommeG;
    for (HeureType& x : jour) {
      x.G *= k;
      x.B *= k;
      x.D *= k;
    }
  }
  return jour;
}

Json ecrireHeure(const HeureType& x) {
  Json s = Json::object();
  s["alt"] = x.s.alt;
  s["az"] = x.s.az;
  s["v"] = ecrireVecteur(x.s.v);
  Json r = Json::object();
  r["h"] = x.h;
  r["G"] = x.G;
  r["B"] = x.B;
  r["D"] = x.D;
  r["s"] = std::move(s);
  r["ta"] = x.ta;
  return r;
}

HeureType lireHeure(const Json& x) {
  HeureType h;
  h.h = nombre(champ(x, "h"), 0);
  h.G = nombre(champ(x, "G"), 0);
  h.B = nombre(champ(x, "B"), 0);
  h.D = nombre(champ(x, "D"), 0);
  const Json& s = champ(x, "s");
  h.s.alt = nombre(champ(s, "alt"), 0);
  h.s.az = nombre(champ(s, "az"), 0);
  h.s.v = lireVecteur(champ(s, "v"));
  h.ta = nombre(champ(x, "ta"), 0);
  return h;
}

}  // namespace tessaro::calc
