#include "meteo/synthetique.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <utility>

#include "commun/js.h"
#include "commun/maths.h"
#include "meteo/bendt.h"
#include "meteo/calendrier.h"
#include "soleil/angles.h"

namespace tessaro::meteo {

namespace {

constexpr double constanteSolaire = 1361;  // [W/m²]
// Monthly global horizontal irradiation used when the project has none [kWh/m²/day].
constexpr double ghiParDefaut[12] = {4.5, 4.7, 4.9, 4.8, 4.6, 4.3, 4.1, 4.3, 4.5, 4.6, 4.5, 4.4};
constexpr double tminParDefaut = 20;  // [°C]
constexpr double tmaxParDefaut = 31;  // [°C]
constexpr double ecartMoyenExtreme = 5;  // mean − minimum and maximum − mean when only `t` is known [°C]
constexpr double ventParDefaut = 1;  // [m/s]
constexpr int joursMax = 31;

// Cooper (1969): δ = 23.45°·sin(360°·(284 + n)/365).
double declinaison(int n) { return 23.45 * sinDeg(360.0 * (284 + n) / 365.0); }

// Sunset hour angle ωs [rad] = acos(−tan φ·tan δ), the argument clamped to [−1, 1].
double angleCoucher(double lat, double decl) {
  return maths::acos(std::clamp(-tanDeg(lat) * tanDeg(decl), -1.0, 1.0));
}

double valeurMensuelle(const Json& liste, int mois, double defaut) {
  return nombre(element(liste, static_cast<std::size_t>(mois)), defaut);
}

}  // namespace

// Collares-Pereira and Rabl profile of the day n at the 24 mid-hours (solar time), unnormalised:
// (a + b·cos ω)·(cos ω − cos ωs) for |ω| < ωs. Returns the sum of the 24 weights.
double profilJour(double lat, int n, std::array<double, 24>& poids) {
  const double ws = angleCoucher(lat, declinaison(n));
  const double a = 0.409 + 0.5016 * maths::sin(ws - pi / 3);
  const double b = 0.6609 - 0.4767 * maths::sin(ws - pi / 3);
  double somme = 0;
  for (int h = 0; h < 24; ++h) {
    const double w = enRadians((h + 0.5 - 12) * 15);
    poids[h] = std::abs(w) < ws ? std::max(0.0, (a + b * maths::cos(w)) * (maths::cos(w) - maths::cos(ws))) : 0.0;
    somme += poids[h];
  }
  return somme;
}

// Share of the daily temperature range reached at the mid-hour: rises from 06:00 to 15:00, falls back
// until 06:00 the next day.
double formeTemperature(int heure) {
  const double tt = std::fmod(heure + 0.5 - 6 + 24, 24.0);
  if (tt < 9) return (1 - maths::cos(pi * tt / 9)) / 2;
  return (1 + maths::cos(pi * (tt - 9) / 15)) / 2;
}

namespace {

// Spreads the day's irradiation [Wh/m²] over its hours [W/m²]. A day whose sun stays up less than
// the half-hour around noon gets its (tiny) irradiation in the two hours around noon.
void repartirJour(double lat, int n, double irradiation, double* heures) {
  std::array<double, 24> poids{};
  const double somme = profilJour(lat, n, poids);
  if (somme <= 0) {
    std::fill(heures, heures + 24, 0.0);
    heures[11] = heures[12] = irradiation / 2;
    return;
  }
  for (int h = 0; h < 24; ++h) heures[h] = irradiation * poids[h] / somme;
}


// Draws the month's daily clearness indexes: stratified uniforms u_j = (j + r)/days, shuffled
// (Fisher–Yates), blended with the previous day (0.7·u_j + 0.3·u_previous), mapped through the Bendt
// distribution. `uPrecedent` carries the previous day over from month to month.
void tirerClartes(js::Mulberry32& generateur, const LoiBendt& loi, int jours, double& uPrecedent,
                  double* clartes) {
  std::array<double, joursMax> u{};
  for (int j = 0; j < jours; ++j) u[j] = (j + generateur.suivant()) / jours;
  for (int i = jours - 1; i > 0; --i) {
    const int j = static_cast<int>(std::floor(generateur.suivant() * (i + 1)));
    std::swap(u[i], u[j]);
  }
  for (int j = 0; j < jours; ++j) {
    const double v = std::clamp(0.7 * u[j] + 0.3 * uPrecedent, 0.001, 0.999);
    clartes[j] = clarteBendt(loi, v);
    uPrecedent = v;
  }
}

struct Mois {
  int indice;
  int jours;
  int premierJour;  // day of year of its first day (1–365)
};

// The daily temperature cycle's shape at the 24 mid-hours, computed once per year.
using FormeJour = std::array<double, 24>;

void construireMois(const DonneesSynthetiques& d, const Mois& m, const FormeJour& forme, js::Mulberry32& generateur,
                    double& uPrecedent, AnneeSynthetique& annee) {
  const MoisSynthetique& entree = d.mois[m.indice];
  std::array<double, joursMax> h0{};
  double sommeH0 = 0;
  for (int j = 0; j < m.jours; ++j) {
    h0[j] = irradiationExtraterrestreJour(d.lat, m.premierJour + j);
    sommeH0 += h0[j];
  }
  const double total = std::max(0.0, entree.ghi) * 1000 * m.jours;  // [Wh/m²]
  const double ktm = sommeH0 > 0 ? total / sommeH0 : 0;

  std::array<double, joursMax> k{};
  tirerClartes(generateur, loiBendt(ktm), m.jours, uPrecedent, k.data());
  double sommeJours = 0;
  for (int j = 0; j < m.jours; ++j) sommeJours += k[j] * h0[j];
  const double echelle = sommeJours > 0 ? total / sommeJours : 0;

  const double ecart = entree.tmax - entree.tmin;
  const double moyenne = (entree.tmax + entree.tmin) / 2;
  for (int j = 0; j < m.jours; ++j) {
    k[j] *= echelle;
    const int debut = (m.premierJour - 1 + j) * 24;
    repartirJour(d.lat, m.premierJour + j, k[j] * h0[j], &annee.ghi[debut]);
    const double amplitude = ecart * (0.75 + 0.5 * k[j] / std::max(0.1, ktm) * 0.5);
    for (int h = 0; h < 24; ++h) {
      annee.ta[debut + h] = moyenne - amplitude / 2 + amplitude * forme[h];
      annee.ws[debut + h] = entree.vent;
    }
  }
}

}  // namespace

DonneesSynthetiques donneesSynthetiques(const Json& projet) {
  const Json& site = champ(projet, "site");
  const Json& meteo = champ(projet, "meteo");
  DonneesSynthetiques d;
  d.lat = nombre(champ(site, "lat"), nombre(champ(meteo, "lat"), 0));
  d.lon = nombre(champ(site, "lon"), nombre(champ(meteo, "lon"), 0));
  const Json& t = champ(meteo, "t");
  for (int m = 0; m < 12; ++m) {
    MoisSynthetique& mois = d.mois[m];
    mois.ghi = valeurMensuelle(champ(meteo, "ghi"), m, ghiParDefaut[m]);
    const double tMoyen = valeurMensuelle(t, m, std::nan(""));
    const bool avecMoyenne = std::isfinite(tMoyen);
    mois.tmin = valeurMensuelle(champ(meteo, "tmin"), m, avecMoyenne ? tMoyen - ecartMoyenExtreme : tminParDefaut);
    mois.tmax = valeurMensuelle(champ(meteo, "tmax"), m, avecMoyenne ? tMoyen + ecartMoyenExtreme : tmaxParDefaut);
    mois.vent = valeurMensuelle(champ(meteo, "vent"), m, ventParDefaut);
  }
  d.source = std::string(texte(champ(meteo, "nom"), texte(champ(meteo, "source"))));
  if (d.source.empty()) d.source = "valeurs par défaut";
  return d;
}

double graineSynthetique(double lat, double lon) {
  return js::round((lat + 90) * 1000) * 7919 + js::round((lon + 180) * 1000);
}

double irradiationExtraterrestreJour(double lat, int n) {
  const double decl = declinaison(n);
  const double ws = angleCoucher(lat, decl);
  const double e0 = 1 + 0.033 * maths::cos(2 * pi * n / 365.0);
  return 24 / pi * constanteSolaire * e0 *
         (cosDeg(lat) * cosDeg(decl) * maths::sin(ws) + ws * sinDeg(lat) * sinDeg(decl));
}

void construireAnneeSynthetique(const DonneesSynthetiques& donnees, AnneeSynthetique& annee) {
  annee.ghi.assign(HEURES_AN, 0.0);
  annee.ta.assign(HEURES_AN, 0.0);
  annee.ws.assign(HEURES_AN, 0.0);
  js::Mulberry32 generateur(js::versUint32(graineSynthetique(donnees.lat, donnees.lon)));
  FormeJour forme{};
  for (int h = 0; h < 24; ++h) forme[h] = formeTemperature(h);
  double uPrecedent = 0.5;
  for (int m = 0; m < 12; ++m) {
    construireMois(donnees, {m, JOURS_MOIS[m], JOURS_AVANT_MOIS[m] + 1}, forme, generateur, uPrecedent, annee);
  }
}

namespace {

// The synthetic years already built, by the inputs that make them (the site and its monthly means; the
// source's name only describes them), compared bit for bit so that a value that is not a number still
// finds its own year.
class MemoireSynthetique {
 public:
  const AnneeSynthetique& obtenir(const DonneesSynthetiques& d) {
    const Cle cle = cleDe(d);
    for (const auto& [c, annee] : entrees_)
      if (std::memcmp(c.data(), cle.data(), sizeof(Cle)) == 0) return annee;
    if (entrees_.size() >= anneesRetenues) entrees_.pop_front();
    entrees_.emplace_back(cle, AnneeSynthetique{});
    construireAnneeSynthetique(d, entrees_.back().second);
    return entrees_.back().second;
  }

 private:
  static constexpr std::size_t anneesRetenues = 8;
  using Cle = std::array<double, 2 + 4 * 12>;
  static Cle cleDe(const DonneesSynthetiques& d) {
    Cle c{};
    c[0] = d.lat;
    c[1] = d.lon;
    for (int m = 0; m < 12; ++m) {
      c[2 + 4 * m] = d.mois[m].ghi;
      c[3 + 4 * m] = d.mois[m].tmin;
      c[4 + 4 * m] = d.mois[m].tmax;
      c[5 + 4 * m] = d.mois[m].vent;
    }
    return c;
  }
  std::deque<std::pair<Cle, AnneeSynthetique>> entrees_;
};

}  // namespace

const AnneeSynthetique& anneeSynthetique(const DonneesSynthetiques& donnees) {
  static MemoireSynthetique memoire;
  return memoire.obtenir(donnees);
}

std::string descriptionSynthetique(const std::string& source) {
  return "année type construite à partir des moyennes mensuelles (" + source +
         ") : jours tirés selon Bendt et al., heures selon Collares-Pereira & Rabl";
}

}  // namespace tessaro::meteo
