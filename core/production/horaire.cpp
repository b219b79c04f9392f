/*
 * Produces a fast annual estimate. It builds a year of hourly GHI and air temperature, either read
 * from the project's hourly series or synthesised in solar time from monthly means with a
 * site-seeded generator. Each hour becomes DC output per kWp through a simplified plane,
 * incidence, Faiman temperature and fixed-loss model. `profil` caches up to 40 such profiles in a
 * static deque keyed by their inputs. `bilan` and `ecretage` scale a profile by kWp and clip at
 * the AC power, and `simulerRapide` and `temperatures` package the results as JSON.
 */
#include "production/horaire.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include "calc/jourtype.h"
#include "commun/js.h"
#include "data/donnees.h"
#include "irradiance/decomposition.h"
#include "irradiance/transposition.h"
#include "meteo/calendrier.h"
#include "meteo/synthetique.h"
#include "meteo/tableaux.h"
#include "soleil/angles.h"
#include "soleil/soleil.h"

namespace tessaro::production {

namespace {

using meteo::HEURES_AN;

double latitude(const Json& projet) {
  // Site latitude first, then the weather data's, then a fixed default.
  return nombre(champ(champ(projet, "site"), "lat"), nombre(champ(champ(projet, "meteo"), "lat"), -4.325));
}

// ---- synthetic year in solar time -------------------------------------------------------------------

// Collares-Pereira and Rabl (1979) share of the day's irradiation at the 24 mid-hours of day n.
void profilCollaresPereira(double lat, int n, std::array<double, 24>& part) {
  // Normalised so the 24 shares sum to 1; a zero sum gives all zeros.
  const double somme = meteo::profilJour(lat, n, part);
  for (double& p : part) p = somme > 0 ? p / somme : 0;
}

// One month: daily clearness KTm·(1 + 0.22·z), z = (three uniform draws − 1.5)·2, clamped to
// [0.12, 0.8], rescaled to the month's total; hours by Collares-Pereira and Rabl.
void moisSynthetique(const meteo::DonneesSynthetiques& d, int m, js::Mulberry32& alea, SerieRapide& s) {
  const int jours = meteo::JOURS_MOIS[m];
  const int premier = meteo::JOURS_AVANT_MOIS[m] + 1;
  std::array<double, 31> h0{}, k{};
  double sommeH0 = 0, sommeJours = 0;
  for (int j = 0; j < jours; ++j) {
    h0[j] = meteo::irradiationExtraterrestreJour(d.lat, premier + j);
    sommeH0 += h0[j];
  }
  // The monthly mean daily GHI × 1000 × days gives the month's total in the units of h0.
  const double total = d.mois[m].ghi * 1000 * jours;
  // Clearness is capped at 0.78, and is 0 when there is no extraterrestrial irradiation.
  const double ktm = sommeH0 > 0 ? std::min(0.78, total / sommeH0) : 0;
  for (int j = 0; j < jours; ++j) {
    // The draws sum to between 0 and 3, so z spans [−3, 3] around 0, e.g. three draws of 0.5 give
    // z = 0.
    const double z = (alea.suivant() + alea.suivant() + alea.suivant() - 1.5) * 2;
    // E.g. ktm 0.5 and z = 1 give 0.61.
    k[j] = std::clamp(ktm * (1 + 0.22 * z), 0.12, 0.8);
    sommeJours += k[j] * h0[j];
  }
  // Rescaling restores the exact monthly total that clamping disturbed.
  const double echelle = sommeJours > 0 ? total / sommeJours : 0;
  const meteo::MoisSynthetique& mm = d.mois[m];
  std::array<double, 24> part{};
  for (int j = 0; j < jours; ++j) {
    profilCollaresPereira(d.lat, premier + j, part);
    // premier + j is the 1-based day of the year; its 24 hours start at that offset.
    const int debut = (premier + j - 1) * 24;
    for (int h = 0; h < 24; ++h) {
      s.ghi[debut + h] = k[j] * h0[j] * echelle * part[h];
      s.ta[debut + h] = mm.tmin + (mm.tmax - mm.tmin) * meteo::formeTemperature(h);
    }
  }
}

void anneeSynthetique(const Json& projet, SerieRapide& s) {
  const meteo::DonneesSynthetiques d = meteo::donneesSynthetiques(projet);
  s.ghi.assign(HEURES_AN, 0.0);
  s.ta.assign(HEURES_AN, 0.0);
  // The seed depends only on the coordinates, so a site always gets the same year. One generator
  // runs through the months in order, so each month's draws depend on the earlier ones.
  js::Mulberry32 alea(js::versUint32(meteo::graineSynthetique(d.lat, d.lon)));
  for (int m = 0; m < 12; ++m) moisSynthetique(d, m, alea, s);
  // Index i then sits at mid-hour in solar time.
  s.debut = 0.5;
  s.reel = false;
  s.src = "année reconstituée en temps solaire à partir des moyennes mensuelles (" + d.source + ")";
}

// ---- memo of the profiles ---------------------------------------------------------------------------

// Everything the profile depends on, as one text.
std::string cleProfil(const Json& projet, double gp) {
  const Json& meteo = champ(projet, "meteo");
  const Json& horaire = champ(meteo, "horaire");
  const Json& ghi = champ(horaire, "ghi");
  const OrientationChamp o = orientation(projet);
  // Only the series' length and two sampled values enter the key, so series differing elsewhere
  // share a profile.
  Json cle = Json::array({champ(champ(projet, "site"), "lat"), champ(champ(projet, "site"), "lon"), o.incl, o.az, gp,
                          champ(meteo, "lat"), champ(meteo, "lon"), champ(meteo, "ghi"), champ(meteo, "t"),
                          champ(meteo, "tmin"), champ(meteo, "tmax"), champ(horaire, "src"), champ(horaire, "t0"),
                          champ(horaire, "mid"), ghi.size(), element(ghi, 4000), element(ghi, 4500)});
  return js::stringify(cle);
}

void ordonnerParPuissance(ProfilRapide& p) {
  p.parPuissance.clear();
  // `fini` stays true only if every hour is finite.
  p.fini = true;
  for (int h = 0; h < HEURES_AN; ++h) {
    p.fini = p.fini && std::isfinite(p.dc[h]);
    if (p.dc[h] > 0) p.parPuissance.push_back(h);
  }
  // Only producing hours are kept, sorted by descending power with ties in hour order.
  std::stable_sort(p.parPuissance.begin(), p.parPuissance.end(), [&](int a, int b) { return p.dc[a] > p.dc[b]; });
}

void calculerProfil(const Json& projet, double gp, ProfilRapide& p) {
  SerieRapide s;
  serieRapide(projet, s);
  const double lat = latitude(projet);
  p.o = orientation(projet);
  p.reel = s.reel;
  p.src = s.src;
  p.dc.assign(HEURES_AN, 0.0f);
  p.taMin = std::numeric_limits<double>::infinity();
  p.tcMax = -std::numeric_limits<double>::infinity();
  // Soiling 2 %, mismatch 1 %, DC cables 1.5 %, LID and quality 1 %.
  constexpr double pertesFixes = 0.98 * 0.99 * 0.985 * 0.99;
  for (int i = 0; i < HEURES_AN; ++i) {
    const double heures = i + s.debut;
    const double jours = std::floor(heures / 24);
    // The day of the year wraps to 1..365 even when the offset leaves the year, e.g. heures −0.5
    // gives n = 365.
    const int n = static_cast<int>(jours - 365 * std::floor(jours / 365)) + 1;
    const PlanRapide x = planRapide(lat, n, heures - 24 * jours, s.ghi[i], p.o);
    const double tc = s.ta[i] + x.brut / (25 + 6.84 * 1);  // Faiman, wind 1 m/s
    // E.g. g = 800 W/m², tc = 45 °C and gp = −0.35 %/°C give 0.8 × 0.93 × 0.946 ≈ 0.70 kW per kWp,
    // stored as float.
    p.dc[i] = static_cast<float>(x.g / 1000 * (1 + gp / 100 * (tc - 25)) * pertesFixes);
    // Hourly sums of W/m² ÷ 1000 give the year's kWh/m².
    p.poa += x.brut / 1000;
    p.ghi += s.ghi[i] / 1000;
    p.taMin = std::min(p.taMin, s.ta[i]);
    p.tcMax = std::max(p.tcMax, tc);
  }
  ordonnerParPuissance(p);
}

double gpDuPanneau(const Json& panneau) { return nombre(champ(panneau, "gp"), -0.35); }

const Json& panneauDuProjet(const Json& projet) {
  static const Json aucun;
  // Looks the project's panel up in the built-in data; a miss returns an empty static value, so
  // `gpDuPanneau` uses its default.
  const Json* p = donnees::trouver(donnees::integrees(),
                                   texte(champ(champ(projet, "materiel"), "panneau"), "nv-f443"));
  return p ? *p : aucun;
}

}  // namespace

OrientationChamp orientation(const Json& projet) {
  const Json& champPv = champ(projet, "champ");
  const double lat = latitude(projet);
  OrientationChamp o;
  // The default tilt is 0.9 × |latitude| rounded, at least 10°.
  o.incl = nombre(champ(champPv, "incl"), std::max(10.0, js::round(0.9 * std::abs(lat))));
  o.az = lat >= 0 ? 180 : 0;
  const std::string_view face = texte(champ(champPv, "face"), "auto");
  // Outside "auto", `az` is an offset from the equator-facing direction, wrapped, e.g. latitude 45
  // and az 30 give 210.
  if (face != "auto") o.az = reduire360(o.az + nombre(champ(champPv, "az"), 0));
  return o;
}

Json ecrireOrientation(const OrientationChamp& o) { return {{"incl", o.incl}, {"az", o.az}}; }

void serieRapide(const Json& projet, SerieRapide& s) {
  const Json& meteo = champ(projet, "meteo");
  const Json& horaire = champ(meteo, "horaire");
  if (meteo::lireTableau(champ(horaire, "ghi"), HEURES_AN, s.ghi)) {
    // A missing or unreadable temperature series becomes a constant 25 °C.
    if (!meteo::lireTableau(champ(horaire, "ta"), HEURES_AN, s.ta, 25)) s.ta.assign(HEURES_AN, 25);
    const double lon = nombre(champ(champ(projet, "site"), "lon"), nombre(champ(meteo, "lon"), 0));
    const double t0 = nombre(champ(horaire, "t0"), meteo::T0);
    const double mid = nombre(champ(horaire, "mid"), meteo::MILIEU_HEURE);
    // Converts to solar time: the first mid-hour's offset from T0 in hours, plus longitude/15,
    // e.g. 1 h for lon 15.
    s.debut = (t0 - meteo::T0 + mid) / 3600 + lon / 15;
    s.reel = true;
    s.src = "série horaire réelle (" + std::string(texte(champ(horaire, "src"), "source inconnue")) + ")";
    return;
  }
  anneeSynthetique(projet, s);
}

double h0jour(double lat, int n) { return meteo::irradiationExtraterrestreJour(lat, n) / 1000; }

PlanRapide planRapide(double lat, int n, double h, double ghi, const OrientationChamp& o) {
  PlanRapide r;
  const calc::SoleilJour sol = calc::soleil(lat, n, h);
  const double cosZ = sinDeg(sol.alt);
  // A low sun or a non-positive GHI returns zeros.
  if (cosZ <= 0.017 || !(ghi > 0)) return r;
  const double zenith = 90 - sol.alt;
  const double i0 = soleil::i0(n);
  const irradiance::FaisceauEtDiffus e = irradiance::erbs(ghi, cosZ, i0);
  const double dni = std::min(1100.0, e.dni);
  r.cosTheta = irradiance::cosIncidence(zenith, sol.az, o.incl, o.az);
  const double diffus = irradiance::perez({e.dhi, dni, i0, zenith, r.cosTheta}, o.incl).total();
  const double faisceau = dni * std::max(0.0, r.cosTheta);
  // A fixed albedo of 0.2.
  const double reflechi = ghi * 0.2 * (1 - cosDeg(o.incl)) / 2;
  // Simple incidence loss with cosTheta floored at 0.1, e.g. cosTheta 0.5 gives 0.95.
  const double iam = r.cosTheta > 0 ? std::max(0.0, 1 - 0.05 * (1 / std::max(0.1, r.cosTheta) - 1)) : 0;
  r.g = faisceau * iam + 0.95 * diffus + 0.95 * reflechi;
  // The raw sum, without incidence losses, drives cell temperature and the POA total.
  r.brut = faisceau + diffus + reflechi;
  return r;
}

const ProfilRapide& profil(const Json& projet, double gp) {
  constexpr std::size_t capacite = 40;
  static std::deque<std::pair<std::string, ProfilRapide>> memoire;
  std::string cle = cleProfil(projet, gp);
  for (const auto& [c, p] : memoire)
    if (c == cle) return p;
  // When full, the oldest entry is evicted; a reference to it no longer refers to a live entry.
  if (memoire.size() >= capacite) memoire.pop_front();
  memoire.emplace_back(std::move(cle), ProfilRapide{});
  // Computed in place after insertion, so the returned reference is to the stored profile.
  calculerProfil(projet, gp, memoire.back().second);
  return memoire.back().second;
}

BilanRapide bilan(const ProfilRapide& p, double kwc, double kwac, double eta) {
  // A non-positive AC power means no clipping.
  const double limite = kwac > 0 ? kwac : std::numeric_limits<double>::infinity();
  BilanRapide b;
  for (int m = 0; m < 12; ++m) {
    for (int h = meteo::premiereHeureDuMois(m); h < meteo::premiereHeureDuMois(m + 1); ++h) {
      const double dc = p.dc[h] * kwc;
      const double ac = std::min(dc * eta, limite);
      b.eDC += dc;
      b.eAC += ac;
      // Clipping counts the AC that would have come out without the limit.
      b.ecrete += dc * eta - ac;
      b.mois[m] += ac;
      b.pMax = std::max(b.pMax, ac);
    }
  }
  return b;
}

// A percentage of unclipped AC energy, eDC × eta.
double ecretagePct(const BilanRapide& b, double eta) { return b.eDC > 0 ? b.ecrete / (b.eDC * eta) * 100 : 0; }

const ProfilRapide& profil(const Json& projet) { return profil(projet, gpDuPanneau(panneauDuProjet(projet))); }

Json simulerRapide(const Json& projet, double kwc, double kwac, const Json& panneau, const Json& onduleur) {
  const ProfilRapide& p = profil(projet, gpDuPanneau(panneau.is_object() ? panneau : panneauDuProjet(projet)));
  // The European efficiency taken as the rated one × 0.985.
  const double rend = nombre(champ(onduleur, "rend"), 0);
  const double eta = rend > 0 ? rend / 100 * 0.985 : ETA_SANS_FICHE;
  const BilanRapide b = bilan(p, kwc, kwac, eta);
  Json j = Json::object();
  j["src"] = p.src;
  j["poa"] = p.poa;
  j["ghi"] = p.ghi;
  j["eDC"] = b.eDC;
  j["eAC"] = b.eAC;
  j["ecretage"] = b.ecrete;
  j["ecrPct"] = ecretagePct(b, eta);
  j["specifique"] = kwc > 0 ? b.eAC / kwc : 0;
  // Performance ratio: AC energy over kWp × POA irradiation.
  j["pr"] = kwc > 0 && p.poa > 0 ? b.eAC / (kwc * p.poa) : 0;
  j["pMax"] = b.pMax;
  j["mois"] = b.mois;
  j["taMin"] = p.taMin;
  j["tcMax"] = p.tcMax;
  j["O"] = ecrireOrientation(p.o);
  return j;
}

double energieDC(const ProfilRapide& p, double kwc) {
  double e = 0;
  for (int h = 0; h < HEURES_AN; ++h) e += p.dc[h] * kwc;
  return e;
}

double ecretage(const ProfilRapide& p, double kwc, double kwac) { return ecretage(p, kwc, energieDC(p, kwc), kwac); }

double ecretage(const ProfilRapide& p, double kwc, double eDC, double kwac) {
  constexpr double eta = ETA_SANS_FICHE;
  // A non-finite profile or a non-positive size falls back to the full monthly loop.
  if (!p.fini || !(kwac > 0) || !(kwc > 0) || !std::isfinite(kwc)) return ecretagePct(bilan(p, kwc, kwac, eta), eta);
  // An unclipped hour adds dc·eta − dc·eta = +0, which leaves the sum as it is: summing the clipped hours
  // alone, in hour order, gives the full loop's bits. Rounding is monotonic, so they lead parPuissance.
  std::vector<int> ecretees;
  // Hours in descending power: the first unclipped one ends the scan, e.g. kwc 10, kwac 8 and eta
  // 0.95 keep the hours above about 0.842 kW per kWp.
  for (int h : p.parPuissance) {
    if (!(p.dc[h] * kwc * eta > kwac)) break;
    ecretees.push_back(h);
  }
  std::sort(ecretees.begin(), ecretees.end());
  BilanRapide b;
  // eDC comes from the caller so one `energieDC` result can serve several AC sizes.
  b.eDC = eDC;
  for (int h : ecretees) {
    const double dc = p.dc[h] * kwc;
    b.ecrete += dc * eta - std::min(dc * eta, kwac);
  }
  return ecretagePct(b, eta);
}

double ecretage(const Json& projet, double kwc, double kwac) { return ecretage(profil(projet), kwc, kwac); }

Json temperatures(const Json& projet) {
  if (!champ(projet, "meteo").is_object()) return Json();
  const ProfilRapide& p = profil(projet);
  // The synthetic year's minimum temperature gets a 3 °C safety margin.
  const double marge = p.reel ? 0 : 3;
  return {{"taMin", p.taMin - marge},
          {"tcMax", p.tcMax},
          {"src", p.reel ? p.src : p.src + "; Ta mini − 3 °C de marge"}};
}

}  // namespace tessaro::production
