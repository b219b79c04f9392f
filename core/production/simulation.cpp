#include "production/simulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "commun/maths.h"
#include "irradiance/decomposition.h"
#include "meteo/calendrier.h"
#include "meteo/tableaux.h"
#include "soleil/angles.h"
#include "soleil/ephemeride.h"

namespace tessaro::production {

namespace {

using meteo::HEURES_AN;

// The sun of every hour with light, computed once: the monthly diffuse correction and the hourly loop
// both read it.
struct Soleils {
  std::vector<soleil::PositionSoleil> position;
};

int jourDe(const SerieMeteo& s, double t) { return static_cast<int>(std::floor((t - s.t0) / 86400)) + 1; }
double instant(const SerieMeteo& s, int h) { return s.t0 + 3600.0 * h + s.mid; }

// The slow terms of the sun come from the year's ephemeris (interpolated between midnights, shared
// by the sites of a run); the hour angle and the topocentric steps are exact at each hour.
void calculerSoleils(const Entrees& e, Soleils& sol) {
  const SerieMeteo& s = *e.serie;
  const soleil::spa::Lieu lieu = soleil::spa::lieu(e.systeme.lat, e.systeme.lon, e.systeme.alt);
  const soleil::Ephemeride& eph = soleil::ephemeride(instant(s, 0), instant(s, HEURES_AN - 1));
  sol.position.resize(HEURES_AN);
  for (int h = 0; h < HEURES_AN; ++h) {
    if (!(s.ghi[h] > 0)) continue;
    sol.position[h] = eph.position(instant(s, h), lieu, {1013.25, s.ta[h]});
  }
}

// Monthly factors that bring the Erbs diffuse to the month's own diffuse (clamped to [0.6, 1.6]); all
// zero (no correction) when the series has its own beam and diffuse or the month values are missing.
std::array<double, 12> facteursDiffus(const Entrees& e, const Soleils& sol) {
  std::array<double, 12> facteurs{};
  const SerieMeteo& s = *e.serie;
  if (!s.dhi.empty() || !e.reglages.diffusMensuel) return facteurs;
  for (const double d : e.difMensuel)
    if (!(d > 0)) return facteurs;
  for (int m = 0; m < 12; ++m) {
    double somme = 0;
    for (int h = meteo::premiereHeureDuMois(m); h < meteo::premiereHeureDuMois(m + 1); ++h) {
      if (!(s.ghi[h] > 0)) continue;
      const soleil::PositionSoleil& p = sol.position[h];
      somme += p.zenithApp >= 90
                   ? s.ghi[h]
                   : irradiance::erbs(s.ghi[h], cosDeg(p.zenithApp), soleil::i0(jourDe(s, instant(s, h)))).dhi;
    }
    const double cible = e.difMensuel[m] * meteo::JOURS_MOIS[m] * 1000;
    facteurs[m] = somme > 0 ? std::clamp(cible / somme, 0.6, 1.6) : 1;
  }
  return facteurs;
}

void dimensionner(Horaire& h) {
  for (std::vector<float>* v : {&h.ghi, &h.poa, &h.geff, &h.tc, &h.pdc, &h.pac}) v->assign(HEURES_AN, 0.0f);
}

// One hour with light through every stage; its figures go into the accumulators.
void heureDeJour(const Chaine& c, const Entrees& e, const soleil::PositionSoleil& position, int h, int m,
                 double facteurDiffus, Amorces& amorces, Production& p) {
  const SerieMeteo& s = *e.serie;
  const double ghi = s.ghi[h];
  const double ta = s.ta[h];
  const double dhiSerie = s.dhi.empty() ? -1 : s.dhi[h];
  const double dniSerie = s.dni.empty() ? -1 : s.dni[h];
  const Ciel sky = ciel(position, ghi, dhiSerie, dniSerie, facteurDiffus, jourDe(s, instant(s, h)));
  const Plan pl = plan(c, sky, c.albedo[m]);
  const Capteurs g = capteurs(c, sky, pl, c.albedo[m], c.salissure[m]);
  const double tc = tCellule(c, ta, pl.poa, s.ws[h]);
  const Continu d = continu(c, g.gTot, tc, pl, amorces);
  const Entree in = entree(c, d);
  const Alternatif a = alternatif(c, in.puissance, ta);
  if (g.gTot > 0) p.evaluationsDiode += 2;
  if (in.diodeEvaluee) ++p.evaluationsDiode;

  Pertes& x = p.pertes;
  x.dhi += sky.dhi;
  x.poa += pl.poa;
  x.horizon += pl.poa - pl.poaH;
  x.ombre += pl.poaH - pl.poaS;
  x.iam += pl.poaS - g.gIam;
  x.salis += g.gIam - g.geff;
  x.geff += g.geff;
  x.bif += g.gTot - g.geff;
  x.eNom += d.eNom;
  x.irr += d.eNom - d.p25;
  x.temp += d.p25 - d.pT;
  x.qual += d.pT - d.pq;
  x.lid += d.pq - d.pl;
  x.mism += d.pl - d.pm;
  x.ohmDC += d.ohm;
  x.earray += d.parr;
  x.seuil += in.seuil;
  x.fenetre += in.fenetre;
  x.effic += a.conversion;
  x.surch += a.ecretage;
  x.ohmAC += a.cable;
  x.transfo += a.transfo;
  x.dispo += a.indispo;

  BilanMois& mois = p.mois[m];
  mois.dhi += sky.dhi;
  mois.poa += pl.poa;
  mois.geff += g.geff;
  mois.earray += d.parr;

  p.horaire.poa[h] = static_cast<float>(pl.poa);
  p.horaire.geff[h] = static_cast<float>(g.gTot);
  p.horaire.tc[h] = static_cast<float>(tc);
  p.horaire.pdc[h] = static_cast<float>(d.parr);
  p.tcMax = std::max(p.tcMax, tc);
  if (a.sortie > 0) {
    p.horaire.pac[h] = static_cast<float>(a.livre);
    x.egrid += a.livre;
    mois.egrid += a.livre;
    p.pMax = std::max(p.pMax, a.livre);
    if (a.livre > 0) ++p.heuresProd;
  }
}

// An hour that delivers nothing draws the inverter's night consumption.
void consommationDeNuit(const Chaine& c, int h, int m, Production& p) {
  if (p.horaire.pac[h] > 0 || c.conversion.nuit <= 0) return;
  p.horaire.pac[h] = static_cast<float>(-c.conversion.nuit);
  p.pertes.nuit += c.conversion.nuit;
  p.mois[m].egrid -= c.conversion.nuit;
}

void boucleHoraire(const Chaine& c, const Entrees& e, const Soleils& sol, const std::array<double, 12>& facteurs,
                   Production& p) {
  const SerieMeteo& s = *e.serie;
  p.taMin = std::numeric_limits<double>::infinity();
  p.tcMax = -std::numeric_limits<double>::infinity();
  Amorces amorces;
  for (int m = 0; m < 12; ++m) {
    BilanMois& mois = p.mois[m];
    for (int h = meteo::premiereHeureDuMois(m); h < meteo::premiereHeureDuMois(m + 1); ++h) {
      const double ghi = std::max(0.0, s.ghi[h]);
      const double ta = s.ta[h];
      mois.ghi += ghi;
      mois.ta += ta;
      p.pertes.ghi += ghi;
      p.taMin = std::min(p.taMin, ta);
      p.horaire.ghi[h] = static_cast<float>(ghi);
      p.horaire.tc[h] = static_cast<float>(ta);
      if (ghi > 0) heureDeJour(c, e, sol.position[h], h, m, facteurs[m], amorces, p);
      consommationDeNuit(c, h, m, p);
    }
  }
}

void bilanDeLAnnee(const Chaine& c, const Entrees& e, Production& p) {
  Pertes& x = p.pertes;
  x.egrid -= x.nuit;
  x.rangees = c.rangees;
  p.kwc = c.pStc / 1000;
  p.kwac = c.conversion.pacN;
  p.eGrid = x.egrid;
  p.eArray = x.earray;
  p.poaAn = x.poa / 1000;
  p.ghiAn = x.ghi / 1000;
  p.specifique = p.kwc > 0 ? p.eGrid / p.kwc : 0;
  p.pr = p.kwc > 0 && p.poaAn > 0 ? p.eGrid / (p.kwc * p.poaAn) : 0;
  p.ecretagePct = x.earray > 0 ? x.surch / x.earray * 100 : 0;
  for (int m = 0; m < 12; ++m) {
    BilanMois& mois = p.mois[m];
    for (double* v : {&mois.ghi, &mois.dhi, &mois.poa, &mois.geff}) *v /= 1000;
    mois.ta /= meteo::heuresDuMois(m);
    mois.pr = p.kwc > 0 && mois.poa > 0 ? mois.egrid / (p.kwc * mois.poa) : 0;
  }
  const Reglages& r = e.reglages;
  const double sigma =
      std::sqrt(r.sigmaMeteo * r.sigmaMeteo + r.sigmaModele * r.sigmaModele + r.sigmaInterannuel * r.sigmaInterannuel) / 100;
  p.sigma = sigma * 100;
  p.p50 = p.eGrid;
  p.p75 = p.eGrid * (1 - 0.674 * sigma);
  p.p90 = p.eGrid * (1 - 1.282 * sigma);
  p.p99 = p.eGrid * (1 - 2.326 * sigma);
  p.annees.resize(std::max(0, r.annees));
  p.cumul = 0;
  for (std::size_t an = 0; an < p.annees.size(); ++an) {
    p.annees[an] = p.eGrid * maths::pow(1 - p.deg / 100, static_cast<double>(an));
    p.cumul += p.annees[an];
  }
}

}  // namespace

bool lireSerie(const Json& serie, SerieMeteo& s, std::string& erreur) {
  if (!meteo::lireTableau(champ(serie, "ghi"), HEURES_AN, s.ghi)) {
    erreur = "série horaire sans ses 8 760 valeurs de rayonnement global";
    return false;
  }
  if (!meteo::lireTableau(champ(serie, "ta"), HEURES_AN, s.ta, 25)) s.ta.assign(HEURES_AN, 25);
  if (!meteo::lireTableau(champ(serie, "ws"), HEURES_AN, s.ws, 1)) s.ws.assign(HEURES_AN, 1);
  // The series' own beam and diffuse serve only together.
  if (!meteo::lireTableau(champ(serie, "dhi"), HEURES_AN, s.dhi) ||
      !meteo::lireTableau(champ(serie, "dni"), HEURES_AN, s.dni)) {
    s.dhi.clear();
    s.dni.clear();
  }
  s.t0 = nombre(champ(serie, "t0"), meteo::T0);
  s.mid = nombre(champ(serie, "mid"), meteo::MILIEU_HEURE);
  s.tz = nombre(champ(serie, "tz"), 0);
  s.src = std::string(texte(champ(serie, "src")));
  s.reel = booleen(champ(serie, "reel"), true);
  s.horizon.clear();
  for (const Json& v : champ(serie, "horizon").is_array() ? champ(serie, "horizon") : Json::array()) {
    s.horizon.push_back(nombre(v, 0));
  }
  s.sigmaInterannuel = nombre(champ(serie, "sigmaInterannuel"), -1);
  return true;
}

void simulerAnnee(const Entrees& e, Production& p) {
  const Chaine c = preparerChaine(e.systeme, e.reglages, e.modele, e.dc, e.transfo, e.serie->horizon, e.ombre);
  p.pertes = {};
  p.mois = {};
  p.pMax = 0;
  p.heuresProd = 0;
  p.evaluationsDiode = 0;
  p.aire = c.aire;
  p.etaStc = c.etaStc;
  p.iamDiffus = c.iamDiffus;
  p.ciel = c.cielHorizon;
  p.onduleur = c.conversion.courbe;
  p.deg = nombre(champ(e.systeme.pan, "deg"), 0.5);
  dimensionner(p.horaire);

  Soleils sol;
  calculerSoleils(e, sol);
  const std::array<double, 12> facteurs = facteursDiffus(e, sol);
  p.diffusMensuel = facteurs[0] > 0;
  boucleHoraire(c, e, sol, facteurs, p);
  bilanDeLAnnee(c, e, p);
}

}  // namespace tessaro::production
