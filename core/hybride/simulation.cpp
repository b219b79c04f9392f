/*
 * Runs the hybrid site's year from local PV, a load profile, a grid series, a battery and a
 * generator, and gathers everything into one JSON object. simuler builds the inputs from the
 * project and lets options replace the load, grid, battery or generator. It calls annee once for
 * the main year and then derives battery ageing, monthly sums, representative periods and the
 * converter check. It also runs two autonomy proofs on the lowest-PV day. In random-grid mode,
 * anneesTirees reruns the year under freshly drawn outages, reusing the main year's Annee as
 * scratch space, so every output of that year must be written before the draws start.
 */
#include "hybride/simulation.h"

#include <algorithm>
#include <cmath>

#include "appel/table.h"
#include "commun/js.h"
#include "commun/objet.h"
#include "meteo/calendrier.h"
#include "meteo/tableaux.h"

namespace tessaro::hybride {

namespace {

constexpr double EPS = 1e-9;

// Adds the 24 hourly values of day jour, which starts at hour jour × 24.
double sommeJour(const double* v, int jour) {
  double s = 0;
  for (int h = 0; h < 24; ++h) s += v[jour * 24 + h];
  return s;
}

// Lists each hour from the start of day jour for jours days, stopping at HEURES. The object also
// records the starting day.
Json periode(const Annee& a, const double* pv, const double* charge, int jour, int jours) {
  Json h = Json::array();
  for (int k = jour * 24; k < (jour + jours) * 24 && k < HEURES; ++k) {
    h.push_back({{"pv", pv[k]}, {"charge", charge[k]}, {"soc", a.soc[k]}, {"achat", a.achat[k]}, {"ge", a.ge[k]},
                 {"ens", a.ens[k]}});
  }
  return {{"debut", jour}, {"h", std::move(h)}};
}

// The worst day, the rainy week (any start) and the typical week (starts every 7 days, PV closest to the
// yearly mean).
Json extraits(const Annee& a, const double* pv, const double* charge) {
  // Daily PV totals for the 365 days, which feed all three searches below.
  double jours[365];
  double total = 0;
  for (int j = 0; j < 365; ++j) total += jours[j] = sommeJour(pv, j);
  // min_element returns the first of equal minima, so the earliest worst day wins.
  const int pire = static_cast<int>(std::min_element(jours, jours + 365) - jours);
  int pluie = 0;
  double semaineMin = 0, semaine = 0;
  for (int j = 0; j < 7; ++j) semaine += jours[j];
  semaineMin = semaine;
  // A sliding seven-day sum: each step adds day d + 6 and drops day d − 1. The strict < keeps the
  // earliest of equally dry weeks. Starts run from 0 to 358.
  for (int d = 1; d + 7 <= 365; ++d) {
    semaine += jours[d + 6] - jours[d - 1];
    if (semaine < semaineMin) {
      semaineMin = semaine;
      pluie = d;
    }
  }
  // The target is the yearly mean daily PV times 7, the amount a week of average days would
  // produce.
  const double cible = total / 365 * 7;
  int type = 0;
  double ecart = INFINITY;
  // Only weeks starting on days 0, 7, …, 357 are compared, which is 52 weeks. The first one
  // closest to the target wins.
  for (int d = 0; d + 7 <= 365; d += 7) {
    double s = 0;
    for (int j = d; j < d + 7; ++j) s += jours[j];
    if (std::abs(s - cible) < ecart) {
      ecart = std::abs(s - cible);
      type = d;
    }
  }
  return {{"type", periode(a, pv, charge, type, 7)},
          {"pluie", periode(a, pv, charge, pluie, 7)},
          {"pire", periode(a, pv, charge, pire, 1)}};
}

Json mensuel(const Annee& a, const double* charge) {
  Json mois = Json::array();
  for (int m = 0; m < 12; ++m) {
    double c = 0, pv = 0, achat = 0, vente = 0, ge = 0, ens = 0, perdu = 0;
    // Month m runs from its first hour up to the first hour of month m + 1. The call with m = 11
    // therefore also asks for month 12.
    for (int h = meteo::premiereHeureDuMois(m); h < meteo::premiereHeureDuMois(m + 1); ++h) {
      c += charge[h];
      // The month's PV figure is the sum of pvDirect and bCh for each hour.
      pv += a.pvDirect[h] + a.bCh[h];
      achat += a.achat[h];
      vente += a.vente[h];
      ge += a.ge[h];
      ens += a.ens[h];
      perdu += a.perdu[h];
    }
    mois.push_back({{"charge", c}, {"pv", pv}, {"achat", achat}, {"vente", vente}, {"ge", ge}, {"ens", ens},
                    {"perdu", perdu}});
  }
  return mois;
}

Json verifierPcs(const Batterie& b, double pointe) {
  // The required rating is the peak divided by 0.9 with a 10 % margin. For example, a 9 kW peak
  // gives 10, then 11 kVA. ok compares the installed pcs against peak / 0.9 alone and is always
  // true without a battery.
  const double requis = pointe / 0.9 * 1.1;
  const bool ok = b.kwh <= 0 || b.pcs >= pointe / 0.9;
  std::string valeur = js::toFixed(requis, 1);
  // The value is shown with a decimal comma, such as "11,0", to match the French formula text.
  std::replace(valeur.begin(), valeur.end(), '.', ',');
  return {{"requis", requis},
          {"installe", b.kwh > 0 && std::isfinite(b.pcs) ? Json(b.pcs) : Json()},
          {"ok", ok},
          {"formule", "PCS ≥ pointe / cos φ × 1,1 = " + valeur + " kVA"}};
}

// Succeeds only for a series of exactly HEURES values.
bool lireSerie(const Json& v, std::vector<double>& sortie) { return meteo::lireTableau(v, HEURES, sortie); }

}  // namespace

// The strict < keeps the earliest day among equal daily totals.
int pireJour(const double* pv) {
  int pire = 0;
  double min = INFINITY;
  for (int j = 0; j < 365; ++j) {
    const double s = sommeJour(pv, j);
    if (s < min) {
      min = s;
      pire = j;
    }
  }
  return pire;
}

Preuve preuveAutonomie(const double* pv, const double* charge, const Batterie& b, const Parts& parts, int heures,
                       int debut, double socDepart, int jour) {
  Preuve r;
  r.heures = heures;
  r.jour = jour;
  r.socDepart = socDepart;
  double soc = socDepart;
  const double c = b.kwh;
  for (int i = 0; i < heures; ++i) {
    // The double modulo wraps the hour index into 0 to HEURES − 1, even for negative starts or
    // runs past year end. A proof can therefore run across New Year.
    const int k = ((jour * 24 + debut + i) % HEURES + HEURES) % HEURES;
    // Only the critical and priority shares of the load are carried during the outage.
    const double demande = charge[k] * (parts.critique + parts.prioritaire);
    const double direct = std::min(pv[k], demande);
    const double surplus = pv[k] - direct;
    double deficit = demande - direct;
    // PV serves the demand first. Only a surplus charges the battery, capped at pcs, scaled by
    // etaCh over the capacity, and held at SOC 1. A surplus means the deficit is zero, so an hour
    // never both charges and discharges.
    if (c > 0 && surplus > 0) soc = std::min(1.0, soc + std::min(surplus, b.pcs) * b.etaCh / c);
    double dis = 0;
    if (c > 0) {
      // The discharge is the smallest of the deficit, pcs and the energy left above socMinSecours
      // after losses. For example, SOC 1, 10 kWh, a 0.2 floor and etaDis 0.9 leave 7.2 kWh. The
      // max with 0 stops a draw once the SOC is already below the floor.
      dis = std::max(0.0, std::min({deficit, b.pcs, (soc - b.socMinSecours) * c * b.etaDis}));
      soc -= dis / b.etaDis / c;
    }
    deficit -= dis;
    // Any deficit above 1e-6 fails the hour. ok stays true only if every hour is served, while
    // servies counts the hours that were served.
    const bool manque = deficit > 1e-6;
    if (manque) r.ok = false;
    else ++r.servies;
    r.detail.push_back({{"h", (debut + i) % 24}, {"charge", demande}, {"pv", pv[k]}, {"soc", soc},
                        {"manque", manque ? deficit : 0.0}});
  }
  r.socFin = soc;
  return r;
}

Json ecrirePreuve(const Preuve& p) {
  return {{"ok", p.ok},           {"heures", p.heures},       {"servies", p.servies}, {"jour", p.jour},
          {"socFin", p.socFin},   {"socDepart", p.socDepart}, {"detail", p.detail}};
}

void anneesTirees(const Json& projet, const double* pv, const double* charge, const Batterie& b, const Groupe& g,
                  const OptionsAnnee& o, int debut, int fin, std::vector<AnneeTiree>& sortie, Annee& travail,
                  Reseau& r) {
  const Json& h = champ(projet, "hybride");
  const double n = nombre(champ(h, "coupuresJour"), 1.5);
  const double d = nombre(champ(h, "dureeCoupure"), 4);
  for (int k = debut; k < fin; ++k) {
    // Year k always uses seed 1000 + k × 7919. Splitting [debut, fin) across several calls
    // therefore yields the same years as one call.
    coupuresAleatoires(n, d, static_cast<std::uint32_t>(1000 + k * 7919), r.dispo);
    annee(pv, charge, r.dispo.data(), b, g, o, travail);
    // Only the totals of the reused working year are kept, copied out before the next draw
    // overwrites it.
    sortie.push_back({travail.t.ens, static_cast<double>(travail.t.heuresGE), travail.t.litres, travail.t.lolp});
  }
}

Json resumeMonteCarlo(const std::vector<AnneeTiree>& annees) {
  const std::size_t n = annees.size();
  // An empty list gives a null JSON value.
  if (n == 0) return Json();
  std::vector<double> v(n);
  auto stat = [&](double AnneeTiree::*m) {
    double somme = 0;
    // Each stat call refills all n entries of v before sorting, so the shared buffer carries
    // nothing over between fields.
    for (std::size_t k = 0; k < n; ++k) somme += v[k] = annees[k].*m;
    std::sort(v.begin(), v.end());
    // p90 is the value at index floor(0.9 × (n − 1)). For n = 100 that is index 89, the 90th
    // smallest.
    return Json{{"moyenne", somme / n}, {"p90", v[static_cast<std::size_t>(std::floor(0.9 * (n - 1)))]},
                {"max", v.back()}, {"min", v.front()}};
  };
  int avecEns = 0;
  // A year counts as having unserved energy only when ens exceeds 0.001.
  for (const AnneeTiree& a : annees)
    if (a.ens > 0.001) ++avecEns;
  return {{"n", n},
          {"ens", stat(&AnneeTiree::ens)},
          {"heuresGE", stat(&AnneeTiree::heuresGE)},
          {"litres", stat(&AnneeTiree::litres)},
          {"lolp", stat(&AnneeTiree::lolp)},
          {"anneesAvecEns", avecEns}};
}

Json ecrireAnneesTirees(const std::vector<AnneeTiree>& annees) {
  Json j = Json::array();
  for (const AnneeTiree& a : annees)
    j.push_back({{"ens", a.ens}, {"heuresGE", a.heuresGE}, {"litres", a.litres}, {"lolp", a.lolp}});
  return j;
}

std::vector<AnneeTiree> lireAnneesTirees(const Json& j) {
  std::vector<AnneeTiree> r;
  // A non-array value reads as no years, and missing fields read as 0.
  for (const Json& a : j.is_array() ? j : Json::array()) {
    r.push_back({nombre(champ(a, "ens"), 0), nombre(champ(a, "heuresGE"), 0), nombre(champ(a, "litres"), 0),
                 nombre(champ(a, "lolp"), 0)});
  }
  return r;
}

Json simuler(const Json& projet, const Json& resultats, const std::vector<double>& pvLocal, const Json& options) {
  if (pvLocal.size() != static_cast<std::size_t>(HEURES)) return erreur("production locale sans ses 8 760 valeurs");
  const Json& h = champ(projet, "hybride");

  ProfilCharge charge;
  profilCharge(projet, charge);
  const Json& chargeDonnee = champ(options, "charge");
  // The supplied load replaces the profile only when its kw series has all HEURES values. Energy
  // and peak are then recomputed from it, with each hourly kW counted as 1 kWh.
  if (chargeDonnee.is_object() && lireSerie(champ(chargeDonnee, "kw"), charge.kw)) {
    charge.parts.critique = nombre(champ(chargeDonnee, "partCritique"), charge.parts.critique);
    charge.parts.prioritaire = nombre(champ(chargeDonnee, "partPrioritaire"), charge.parts.prioritaire);
    charge.src = std::string(texte(champ(chargeDonnee, "src"), charge.src));
    charge.energie = 0;
    charge.pointe = 0;
    for (double x : charge.kw) {
      charge.energie += x;
      charge.pointe = std::max(charge.pointe, x);
    }
  }
  Reseau grille;
  // The main year's grid uses seed 1. Monte-Carlo seeds start at 1000, so the main year is never
  // one of the drawn years.
  reseau(projet, 1, grille);
  const Json& reseauDonne = champ(options, "reseau");
  std::vector<double> dispo;
  // A supplied grid series replaces the flags, with any nonzero value read as present.
  // heuresAbsent is recounted because the series has changed.
  if (reseauDonne.is_object() && lireSerie(champ(reseauDonne, "dispo"), dispo)) {
    for (int k = 0; k < HEURES; ++k) grille.dispo[k] = dispo[k] != 0 ? 1 : 0;
    grille.mode = std::string(texte(champ(reseauDonne, "mode"), grille.mode));
    grille.txt = std::string(texte(champ(reseauDonne, "txt"), grille.txt));
    grille.heuresAbsent = static_cast<int>(std::count(grille.dispo.begin(), grille.dispo.end(), 0));
  }
  const Batterie bat = lireBatterie(champ(options, "batterie"), batterie(projet, resultats));
  const Groupe ge = lireGroupe(champ(options, "groupe"), groupe(projet));

  OptionsAnnee o;
  o.parts = charge.parts;
  // The injection setting in options takes precedence over the project's, which defaults to false.
  o.injection = booleen(champ(options, "injection"), booleen(champ(h, "injection"), false));
  o.delestageCoupure = booleen(champ(h, "delestageCoupure"), true);
  const Json& dc = champ(options, "dc");
  // A dc record switches on DC coupling, with inverter efficiency 0.93 and pac 0 unless it gives
  // its own values.
  if (dc.is_object()) o.couplage = {true, nombre(champ(dc, "etaInv"), 0.93), nombre(champ(dc, "pac"), 0)};

  Annee a;
  annee(pvLocal.data(), charge.kw.data(), grille.dispo.data(), bat, ge, o, a);
  std::vector<Cycle> cycles;
  std::vector<double> pile;
  // Battery ageing is read from the main year's SOC series through rainflow cycle counting.
  rainflow(a.soc.data(), a.soc.size(), cycles, pile);
  const Vie vie = vieillissement(cycles, bat);

  Json j = objet(24);
  Json jc = ecrireProfil(charge, false);
  jc["kw"] = meteo::tableauJson(charge.kw);
  j["charge"] = std::move(jc);
  j["reseau"] = ecrireReseau(grille, true);
  j["batterie"] = ecrireBatterie(bat);
  j["groupe"] = ecrireGroupe(ge);
  j["resultat"] = ecrireTotaux(a.t);
  j["vie"] = ecrireVie(vie);
  j["flux"] = ecrireFlux(a);
  j["soc"] = meteo::tableauJson(a.soc);
  // These summaries read a, so they must come before the Monte-Carlo loop reuses a.
  j["extraits"] = extraits(a, pvLocal.data(), charge.kw.data());
  j["mensuel"] = mensuel(a, charge.kw.data());

  const Json& autonomieH = champ(projet, "autonomieH");
  if (autonomieH.is_number() && nombre(autonomieH, 0) > 0) {
    // The required hours are rounded up, so 4.5 h is proved over 5 hours. The proof starts at
    // hybride.debutCoupure, 18 h by default, on the lowest-PV day.
    const int heures = static_cast<int>(std::ceil(nombre(autonomieH, 0)));
    const int debut = static_cast<int>(nombre(champ(h, "debutCoupure"), 18));
    const int jour = pireJour(pvLocal.data());
    // Two proofs are run: one from a full battery and one starting at the grid reserve
    // socMinReseau.
    j["preuve"] = ecrirePreuve(preuveAutonomie(pvLocal.data(), charge.kw.data(), bat, charge.parts, heures, debut, 1, jour));
    j["preuveReserve"] = ecrirePreuve(
        preuveAutonomie(pvLocal.data(), charge.kw.data(), bat, charge.parts, heures, debut, bat.socMinReseau, jour));
  } else {
    j["preuve"] = nullptr;
    j["preuveReserve"] = nullptr;
  }

  j["monteCarlo"] = nullptr;
  if (grille.mode == "aleatoire" && booleen(champ(options, "monteCarlo"), true)) {
    // The year count defaults to 100 and is clamped to the range 1 to 1000.
    const int n = static_cast<int>(std::clamp<std::int64_t>(entier(champ(options, "annees"), 100), 1, 1000));
    std::vector<AnneeTiree> annees;
    annees.reserve(n);
    Reseau travail;
    // This passes the main year's a as the workspace, overwriting it. Every use of the main year
    // above has to stay before this call.
    anneesTirees(projet, pvLocal.data(), charge.kw.data(), bat, ge, o, 0, n, annees, a, travail);
    j["monteCarlo"] = resumeMonteCarlo(annees);
  }
  // The converter check uses charge.pointe, which is the recomputed peak when a load series was
  // supplied.
  j["pcs"] = verifierPcs(bat, charge.pointe);
  return j;
}

}  // namespace tessaro::hybride
