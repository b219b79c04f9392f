/*
 * Builds the economic comparison of a site's operating scenarios. Each scenario id picks a grid
 * availability and decides whether the battery and selling are kept, then runs one hourly dispatch
 * year with hybride::annee. Its totals and those of the site without the project go to flux, which
 * turns them into cash flows. lireSite reads the JSON inputs once into a Site; scenario, analyser
 * and optimiser then share a Travail whose buffers (w.annee, w.reseau, the cycle lists) each
 * dispatch overwrites, so totals and battery life must be read right after the dispatch that
 * produced them. The JSON entry points build a fresh Site and Travail for every call.
 */
#include "finance/scenarios.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "appel/table.h"
#include "commun/js.h"
#include "commun/maths.h"
#include "hybride/charge.h"
#include "hybride/reseau.h"

namespace tessaro::finance {

namespace {

// Hours of a 365-day year; every hourly series read or written here has exactly this length.
constexpr int HEURES = 8760;
constexpr double co2Gasoil = 2.68;  // kg CO₂ per litre of diesel

// Fails, leaving v untouched, unless j is an array of at least HEURES entries. Extra entries are
// ignored and non-numeric ones become 0.
bool lireSerie(const Json& j, std::vector<double>& v) {
  if (!j.is_array() || j.size() < static_cast<std::size_t>(HEURES)) return false;
  v.resize(HEURES);
  for (int k = 0; k < HEURES; ++k) v[k] = nombre(j[k], 0);
  return true;
}

std::string texteNombre(double x) { return js::nombreFrCourt(x); }

double somme(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// Copies the totals flux needs; nonServie is the load not served, clamped at 0 so that a rounding
// excess of servie over charge never gives a negative value.
Annee anneeDe(const hybride::Totaux& t) {
  Annee a;
  a.achat = t.achat;
  a.pvUtile = t.pvUtile;
  a.vente = t.vente;
  a.litres = t.litres;
  a.heuresGE = t.heuresGE;
  a.servie = t.servie;
  a.nonServie = std::max(0.0, t.charge - t.servie);
  return a;
}

// Dispatch options shared by every run of a site; only injection varies between calls.
hybride::OptionsAnnee options(const Site& s, bool injection) {
  hybride::OptionsAnnee o;
  o.parts = s.charge.parts;
  o.injection = injection;
  o.delestageCoupure = s.delestageCoupure;
  o.couplage = s.ctx.couplage;
  return o;
}

// The grid of a scenario: none for "autonomie", always present for "factures", else the project's.
void reseauDuScenario(const std::string& id, const Site& s, std::vector<std::uint8_t>& dispo) {
  // An empty id, as passed by situationSans for every scenario but "factures", falls to the last
  // branch and takes the project's grid.
  if (id == "autonomie") dispo.assign(HEURES, 0);
  else if (id == "factures") dispo.assign(HEURES, 1);
  else dispo = s.ctx.reseau;
}

// These three scenarios are dispatched with a zero-kWh battery, and their capital then excludes
// the battery capex.
bool sansBatterie(const std::string& id) { return id == "venteTotale" || id == "surplus" || id == "autoconso"; }

// Also true for an empty vector, since none_of finds nothing to reject.
bool toujoursAbsent(const std::vector<std::uint8_t>& dispo) {
  return std::none_of(dispo.begin(), dispo.end(), [](std::uint8_t x) { return x != 0; });
}

// The generator that replaces a missing supply in the situation without solar.
hybride::Groupe groupeDeSubstitution(const Site& s) {
  // Sized from the peak load with a floor. Example: a 10 kW peak gives kw = max(3, ceil(12.5)) =
  // 13 and kva = max(4, ceil(15.625)) = 16.
  hybride::Groupe g = s.groupe;
  g.kw = std::max(3.0, std::ceil(1.25 * s.charge.pointe));
  g.kva = std::max(4.0, std::ceil(1.25 * s.charge.pointe / 0.8));
  g.n = 1;
  g.strategie = "suivi";
  g.courbe.clear();
  return g;
}

// The situation without the project: the site as it is — its grid with its outages (permanent for
// "factures", whose premise is a grid without outages) and its existing generator, no PV, no battery —
// whatever the project's own supply; a site with neither grid nor generator gets a substitute generator.
// Returns its description. Simulated once per site and grid availability (kept in `w`); leaves the grid
// of the situation in w.reseau.
std::string situationSans(const std::string& id, const Site& s, Travail& w, hybride::Totaux& base) {
  // Only "factures" keeps its own always-present grid here; every other id, "autonomie" included,
  // compares against the project's grid.
  reseauDuScenario(id == "factures" ? id : std::string(), s, w.reseau);
  // Cache hit: same Site object and identical hourly grid, so the stored description and year are
  // reused without a new dispatch.
  for (const SansProjet& deja : w.sansProjet) {
    if (deja.site == &s && deja.reseau == w.reseau) {
      base = deja.t;
      return deja.txt;
    }
  }
  std::string txt;
  hybride::Groupe g = s.groupe;
  // A substitute generator is used only when the grid is never present and the site has no
  // generator of its own; otherwise the existing generator, possibly with kw 0, is dispatched as
  // it is.
  if (toujoursAbsent(w.reseau) && !(s.groupe.kw > 0)) {
    g = groupeDeSubstitution(s);
    txt = "alimentation par un groupe électrogène de " + texteNombre(g.kva) + " kVA (solution sans solaire)";
  } else {
    txt = std::string("situation actuelle (réseau tel qu'il est") + (s.groupe.kw > 0 ? " + groupe existant" : "") + ")";
  }
  hybride::Batterie sansStockage = s.batterie;
  sansStockage.kwh = 0;
  // Zero PV, a zero-kWh battery and no injection, so the year reflects only the grid and the
  // generator.
  hybride::annee(w.zeros.data(), s.charge.kw.data(), w.reseau.data(), sansStockage, g, options(s, false), w.annee);
  base = w.annee.t;
  w.sansProjet.push_back({&s, w.reseau, txt, base});
  return txt;
}

// A life whose replacement period is zero or negative counts as no replacement for the cash flows.
std::optional<double> periode(const std::optional<hybride::Vie>& vie) {
  if (!vie || vie->remplacement <= 0) return std::nullopt;
  return vie->remplacement;
}

// Counts cycles on the state-of-charge series of the last dispatch in w.annee, so it must follow
// the dispatch of this same battery.
hybride::Vie vieDe(Travail& w, const hybride::Batterie& b) {
  hybride::rainflow(w.annee.soc.data(), w.annee.soc.size(), w.cycles, w.pile);
  return hybride::vieillissement(w.cycles, b);
}

Json optionnel(const std::optional<double>& x) { return x ? Json(*x) : Json(); }

}  // namespace

// A missing kw series leaves kw empty, energie 0 and pointe 0, which lireSite then rejects.
Charge lireCharge(const Json& load) {
  Charge c;
  lireSerie(champ(load, "kw"), c.kw);
  c.energie = nombre(champ(load, "energie"), somme(c.kw));
  c.pointe = nombre(champ(load, "pointe"), c.kw.empty() ? 0 : *std::max_element(c.kw.begin(), c.kw.end()));
  c.parts.critique = nombre(champ(load, "partCritique"), c.parts.critique);
  c.parts.prioritaire = nombre(champ(load, "partPrioritaire"), c.parts.prioritaire);
  return c;
}

Contexte lireContexte(const Json& ctx) {
  Contexte c;
  c.kwc = nombre(champ(ctx, "kwc"), 0);
  c.kwac = nombre(champ(ctx, "kwac"), 0);
  c.deg = nombre(champ(ctx, "deg"), c.deg);
  const Json& r = champ(ctx, "reseau");
  c.modeReseau = std::string(texte(champ(r, "mode"), "aucun"));
  const Json& dispo = champ(r, "dispo");
  // Every hour starts present only in "permanent" mode; any dispo array then overrides its first
  // min(HEURES, size) hours, and a nonzero value means present.
  c.reseau.assign(HEURES, c.modeReseau == "permanent" ? 1 : 0);
  if (dispo.is_array())
    for (int k = 0; k < HEURES && k < static_cast<int>(dispo.size()); ++k) c.reseau[k] = nombre(dispo[k], 0) != 0;
  const Json& dc = champ(ctx, "dc");
  // DC coupling is switched on only when ctx carries a "dc" object; the defaults apply to the
  // fields it lacks.
  if (dc.is_object()) {
    c.couplage.dc = true;
    c.couplage.etaInv = nombre(champ(dc, "etaInv"), 0.93);
    c.couplage.pac = nombre(champ(dc, "pac"), 0);
  }
  return c;
}

std::optional<std::string> lireSite(const Json& projet, const Json& resultats, const Json& pvLocal,
                                     const Json& load, const Json& ctx, Site& s) {
  s.projet = &projet;
  s.resultats = &resultats;
  if (!lireSerie(pvLocal, s.pv)) return std::string("production locale absente (8 760 valeurs attendues)");
  s.charge = lireCharge(load);
  if (s.charge.kw.size() != static_cast<std::size_t>(HEURES))
    return std::string("profil de charge absent (8 760 valeurs attendues)");
  s.ctx = lireContexte(ctx);
  s.f = par(projet);
  s.batterie = hybride::batterie(projet, resultats);
  s.groupe = hybride::groupe(projet);
  s.groupe.prixL = s.f.carburant;
  const Json& h = champ(projet, "hybride");
  s.injection = booleen(champ(h, "injection"), false);
  s.delestageCoupure = booleen(champ(h, "delestageCoupure"), true);
  // When the project gives geMaintH as a number, the generator's maintH is taken as it is;
  // otherwise it is multiplied by tauxChange(projet).
  s.f.maintH = s.groupe.maintH * (champ(h, "geMaintH").is_number() ? 1 : tauxChange(projet));
  s.capex = capex(projet, resultats, s.ctx.kwc, s.batterie.kwh, s.ctx.kwac);
  if (const std::optional<std::string> n = noteDevise(projet)) s.notes.push_back(*n);
  return std::nullopt;
}

Scenario scenario(const std::string& id, const Site& s, Travail& w) {
  Scenario r;
  r.id = id;
  r.nom = std::string(texte(champ(noms(), id), id));
  // Must come before reseauDuScenario below: situationSans leaves the grid of the situation
  // without the project in w.reseau, and the scenario's own grid then overwrites it.
  r.baseTxt = situationSans(id, s, w, r.base);

  hybride::Batterie b = s.batterie;
  if (sansBatterie(id)) b.kwh = 0;
  r.kwh = b.kwh;
  r.injection = id == "surplus" || (id == "hybride" && s.injection);
  reseauDuScenario(id, s, w.reseau);
  // Total sale: the load is dispatched with zero PV (grid and generator only), and all the PV
  // energy is then counted as sold, none as used on site.
  if (id == "venteTotale") {
    hybride::annee(w.zeros.data(), s.charge.kw.data(), w.reseau.data(), b, s.groupe, options(s, false), w.annee);
    r.t = w.annee.t;
    r.t.pv = somme(s.pv);
    r.t.vente = r.t.pv;
    r.t.pvUtile = 0;
  } else {
    hybride::annee(s.pv.data(), s.charge.kw.data(), w.reseau.data(), b, s.groupe, options(s, r.injection), w.annee);
    r.t = w.annee.t;
    if (b.kwh > 0) r.vie = vieDe(w, b);
  }

  r.f = s.f;
  // The feed-in price is kept only where power is sold, so no sale revenue is counted in the other
  // scenarios.
  if (!(id == "venteTotale" || id == "surplus" || r.injection)) r.f.rachat = 0;
  r.capital = s.capex.total - (b.kwh > 0 ? 0 : s.capex.bat);
  r.eco = flux(anneeDe(r.t), anneeDe(r.base), r.f, r.capital, periode(r.vie), b.kwh, s.ctx.kwac, s.ctx.deg);
  // Share of PV energy consumed on site: what is neither lost nor sold. Example: 30,000 kWh of PV,
  // 2,000 lost and 8,000 sold give 20,000 / 30,000 ≈ 0.67.
  r.autoconso = r.t.pv > 0 ? std::max(0.0, r.t.pv - r.t.perdu - r.t.vente) / r.t.pv : 0;
  // Share of the load met without grid purchases, the generator or energy not served; 0 when the
  // load is zero.
  r.autonomie = r.t.charge > 0 ? 1 - (r.t.achat + r.t.ge + r.t.ens) / r.t.charge : 0;
  r.financement = financement(r.capital, r.eco.gain1, r.f);
  return r;
}

Json ecrireScenario(const Scenario& s) {
  return Json{{"baseTxt", s.baseTxt},
              {"id", s.id},
              {"nom", s.nom},
              {"capex", s.capital},
              {"kwh", s.kwh},
              {"injection", s.injection},
              {"t", hybride::ecrireTotaux(s.t)},
              {"base", hybride::ecrireTotaux(s.base)},
              {"vie", s.vie ? hybride::ecrireVie(*s.vie) : Json()},
              {"eco", ecrireFlux(s.eco)},
              {"autoconso", s.autoconso},
              {"autonomie", s.autonomie},
              {"financement", ecrireFinancement(s.financement)}};
}

// The first id is the reference used by analyser and optimiser. Without a feed-in price,
// venteTotale is dropped and surplus moves to the end, so "reseau" gives autoconso, factures,
// hybride, surplus and the reference becomes autoconso.
std::vector<std::string> scenariosDuSysteme(std::string_view systeme, bool rachat) {
  std::vector<std::string> ids;
  if (systeme == "autonome" || systeme == "pompage") ids = {"autonomie"};
  else if (systeme == "reseau" || systeme == "centrale") ids = {"surplus", "autoconso", "venteTotale", "factures", "hybride"};
  else ids = {"hybride", "autonomie", "factures", "surplus", "autoconso", "venteTotale"};
  if (!rachat) {
    ids.erase(std::remove(ids.begin(), ids.end(), "venteTotale"), ids.end());
    const auto surplus = std::find(ids.begin(), ids.end(), "surplus");
    if (surplus != ids.end()) {
      ids.erase(surplus);
      ids.push_back("surplus");
    }
  }
  return ids;
}

namespace {

Json ligneSensibilite(const char* param, double facteur, const Flux& e) {
  return Json{{"param", param}, {"facteur", facteur}, {"van", e.van}, {"tri", optionnel(e.tri)},
              {"retour", optionnel(e.retour)}};
}

// Recomputes only the cash flows with other parameters, reusing the reference's dispatched years;
// no new dispatch is run.
Flux fluxAvec(const Scenario& ref, const Site& s, const Parametres& f) {
  return flux(anneeDe(ref.t), anneeDe(ref.base), f, ref.capital, periode(ref.vie), ref.kwh, s.ctx.kwac, s.ctx.deg);
}

Json sensibilites(const Scenario& ref, Site& s, Travail& w) {
  Json liste = Json::array();
  liste.push_back(ligneSensibilite("Base", 1, ref.eco));
  for (double k : {0.8, 1.2}) {
    Parametres f = ref.f;
    f.carburant *= k;
    liste.push_back(ligneSensibilite("Gasoil", k, fluxAvec(ref, s, f)));
  }
  for (double k : {0.8, 1.2}) {
    Parametres f = ref.f;
    f.tarif *= k;
    liste.push_back(ligneSensibilite("Prix du kWh réseau", k, fluxAvec(ref, s, f)));
  }
  for (double k : {0.75, 1.25}) {
    Parametres f = ref.f;
    f.taux *= k;
    liste.push_back(ligneSensibilite("Taux d'actualisation", k, fluxAvec(ref, s, f)));
  }
  // Only randomly drawn outages are varied. The outages per day are redrawn at half and double the
  // rate into s.ctx.reseau and the whole scenario is rerun, then the original grid is restored.
  if (s.ctx.modeReseau == "aleatoire") {
    const Json& h = champ(*s.projet, "hybride");
    const double n = nombre(champ(h, "coupuresJour"), 1.5), d = nombre(champ(h, "dureeCoupure"), 4);
    const std::vector<std::uint8_t> reseau = s.ctx.reseau;
    for (double k : {0.5, 2.0}) {
      hybride::coupuresAleatoires(n * k, d, 1, s.ctx.reseau);
      // Each new grid adds an entry to w.sansProjet, since the cache is keyed by the grid's
      // contents.
      liste.push_back(ligneSensibilite("Coupures du réseau", k, scenario(ref.id, s, w).eco));
    }
    s.ctx.reseau = reseau;
  }
  return liste;
}

// Consumption by month, by part of the day and by kind of day (1 January 2023 is a Sunday).
Json consommation(const Charge& c) {
  static constexpr int jours[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double mois[12] = {}, jour = 0, soir = 0, nuit = 0, semaine = 0, weekend = 0;
  // finMois is the first hour of the next month. Example: it starts at 744; at k = 744, m becomes
  // 1 and finMois becomes 744 + 672 = 1416.
  int m = 0, finMois = jours[0] * 24;
  for (int k = 0; k < HEURES; ++k) {
    if (k == finMois && m < 11) finMois += jours[++m] * 24;
    const double x = c.kw[k];
    mois[m] += x;
    // Day parts are 7–16 h, 17–22 h and the rest. Day 0 is a Sunday, so days with d % 7 equal to 0
    // or 6 are the weekend.
    const int h = k % 24, d = k / 24;
    (h >= 7 && h < 17 ? jour : h >= 17 && h < 23 ? soir : nuit) += x;
    (d % 7 == 0 || d % 7 == 6 ? weekend : semaine) += x;
  }
  return Json{{"mois", Json(std::vector<double>(mois, mois + 12))}, {"jour", jour}, {"soir", soir}, {"nuit", nuit},
              {"semaine", semaine}, {"weekend", weekend}, {"total", jour + soir + nuit}};
}

Json factures(const Scenario& ref) {
  Json liste = Json::array();
  const Parametres& f = ref.f;
  // One row per year of the rounded project duration. The tariff and the kWh bought without the
  // project both compound from year 1. Example: 0.15 per kWh rising 5% a year gives 0.15 × 1.1025
  // ≈ 0.165 in year 3.
  for (int y = 1; y <= static_cast<int>(std::lround(f.duree)); ++y) {
    const double tarif = f.tarif * maths::pow(1 + f.hausseTarif / 100, y - 1);
    const double kwh = ref.base.achat * maths::pow(1 + f.croissance / 100, y - 1);
    liste.push_back(Json{{"an", y}, {"tarif", tarif}, {"kwh", kwh}, {"facture", tarif * kwh},
                         {"pouvoirAchat", maths::pow(1 + f.inflation / 100, -(y - 1))}});
  }
  return liste;
}

Json carbone(const Scenario& ref) {
  // Emissions avoided from grid purchases and from diesel, relative to the situation without the
  // project, minus those charged to the PV energy produced.
  const double reseau = (ref.base.achat - ref.t.achat) * ref.f.co2Reseau;
  const double gasoil = (ref.base.litres - ref.t.litres) * co2Gasoil;
  const double pv = ref.t.pv * ref.f.co2Pv;
  const double net = reseau + gasoil - pv;
  return Json{{"reseau", reseau}, {"gasoil", gasoil}, {"pv", pv}, {"net", net}, {"net20", net * 20}};
}

// Three capacities around the project's battery, each dispatched without grid.
Json optionsBatteries(const Site& s, Travail& w) {
  // Without a project battery, the centre size is 0.6 of a day's average energy. Example: 36,500
  // kWh/year gives 60 kWh, so 45, 60 and 75 kWh are tested.
  const double k0 = s.batterie.kwh > 0 ? s.batterie.kwh : s.charge.energie / 365 * 0.6;
  Json liste = Json::array();
  // Overwrites whatever grid an earlier run left in w.reseau.
  w.reseau.assign(HEURES, 0);
  for (double k : {0.75, 1.0, 1.25}) {
    hybride::Batterie b = s.batterie;
    b.kwh = k0 * k;
    hybride::annee(s.pv.data(), s.charge.kw.data(), w.reseau.data(), b, s.groupe, options(s, false), w.annee);
    const hybride::Totaux t = w.annee.t;
    const hybride::Vie v = vieDe(w, b);
    const Capex c = capex(*s.projet, *s.resultats, s.ctx.kwc, b.kwh, s.ctx.kwac);
    liste.push_back(Json{{"kwh", b.kwh},
                         {"couverture", t.charge > 0 ? 1 - (t.ens + t.delesteP) / t.charge : 0},
                         {"ens", t.ens},
                         {"heuresGE", t.heuresGE},
                         {"litres", t.litres},
                         {"cyclesEq", v.cyclesEq},
                         {"remplacement", v.remplacement > 0 ? Json(v.remplacement) : Json("> 25")},
                         {"perteAn", v.perteAn},
                         {"capex", c.total}});
  }
  return liste;
}

Json notes(const Site& s) {
  Json n = Json::array();
  for (const std::string& t : s.notes) n.push_back(t);
  return n;
}

}  // namespace

// The reference is the first scenario of the system's list. The braced initialiser evaluates left
// to right, so sensibilites reruns scenarios before optionsBatteries overwrites w.reseau.
Json analyser(Site& s, Travail& w) {
  const std::vector<std::string> ids =
      scenariosDuSysteme(texte(champ(*s.projet, "systeme")), s.f.rachat > 0);
  std::vector<Scenario> scenarios;
  scenarios.reserve(ids.size());
  for (const std::string& id : ids) scenarios.push_back(scenario(id, s, w));
  const Scenario& ref = scenarios.front();
  Json liste = Json::array();
  for (const Scenario& sc : scenarios) liste.push_back(ecrireScenario(sc));
  return Json{{"param", ecrireParametres(s.f)},
              {"scenarios", std::move(liste)},
              {"reference", ref.id},
              {"sensibilite", sensibilites(ref, s, w)},
              {"consommation", consommation(s.charge)},
              {"factures", factures(ref)},
              {"carbone", carbone(ref)},
              {"batteries", optionsBatteries(s, w)},
              {"capex", ecrireCapex(s.capex)},
              {"notes", notes(s)}};
}

namespace {

struct Combinaison {
  double kwc = 0, kwh = 0, capex = 0, npc = 0, coe = 0, ens = 0, ensPct = 0, heuresGE = 0, litres = 0, fs = 0, van = 0;
  bool actuel = false, meilleur = false;
};

Json ecrireCombinaison(const Combinaison& c) {
  return Json{{"kwc", c.kwc},           {"kwh", c.kwh},       {"capex", c.capex},   {"npc", c.npc},
              {"coe", c.coe},           {"ens", c.ens},       {"ensPct", c.ensPct}, {"heuresGE", c.heuresGE},
              {"litres", c.litres},     {"fs", c.fs},         {"van", c.van},       {"actuel", c.actuel},
              {"meilleur", c.meilleur}};
}

// The best row: the lowest NPC among those meeting the target share not served, else the lowest
// share not served (then the lowest NPC).
std::size_t meilleure(const std::vector<Combinaison>& lignes, double cible) {
  // Rows that meet the target always beat rows that do not. Among rows on the same side, those
  // meeting it compare by NPC alone, and the others by share not served and then by NPC. Strict
  // comparisons keep the earliest row on ties.
  std::size_t best = 0;
  const auto tient = [cible](const Combinaison& c) { return c.ensPct <= cible; };
  for (std::size_t i = 1; i < lignes.size(); ++i) {
    const Combinaison &a = lignes[i], &b = lignes[best];
    if (tient(a) != tient(b)) {
      if (tient(a)) best = i;
    } else if (tient(a) ? a.npc < b.npc : (a.ensPct < b.ensPct || (a.ensPct == b.ensPct && a.npc < b.npc))) {
      best = i;
    }
  }
  return best;
}

}  // namespace

// Searches 6 array factors × 5 storage factors = 30 dispatched years, on the reference scenario's
// grid and injection rule, against one situation without the project.
Json optimiser(Site& s, Travail& w) {
  const std::string ref = scenariosDuSysteme(texte(champ(*s.projet, "systeme")), s.f.rachat > 0).front();
  hybride::Totaux base;
  // Only base is needed here; the grid this leaves in w.reseau is replaced below by
  // reseauDuScenario.
  situationSans(ref, s, w, base);
  const double kwh0 = s.batterie.kwh > 0 ? s.batterie.kwh : s.charge.energie / 365 * 0.5;
  // Compared with ensPct, which is a percentage, so the default 0.1 means 0.1% of the load not
  // served.
  const double cible = nombre(champ(champ(*s.projet, "hybride"), "ensCible"), 0.1);
  const bool injection = ref == "surplus" || (ref == "hybride" && s.injection);
  Parametres f = s.f;
  if (!(ref == "surplus" || injection)) f.rachat = 0;
  reseauDuScenario(ref, s, w.reseau);

  std::vector<double> pv(HEURES);
  std::vector<Combinaison> lignes;
  lignes.reserve(30);
  for (double fa : {0.5, 0.75, 1.0, 1.25, 1.5, 2.0}) {
    // The array is capped by the inverter power times max(0.5, fa). Example: kwc 20 and kwac 15
    // give 7.5 kWp at fa 0.5 and 30 kWp at fa 2.0; the PV series is then scaled by kwc / ctx.kwc.
    const double kwc = std::min(s.ctx.kwc * fa, s.ctx.kwac * std::max(0.5, fa));
    const double k = s.ctx.kwc > 0 ? kwc / s.ctx.kwc : 0;
    for (int h = 0; h < HEURES; ++h) pv[h] = s.pv[h] * k;
    for (double fb : {0.0, 0.5, 1.0, 1.5, 2.0}) {
      hybride::Batterie b = s.batterie;
      b.kwh = kwh0 * fb;
      // The converter is raised to at least the peak load for every tested battery.
      b.pcs = std::max(b.pcs, s.charge.pointe);
      hybride::annee(pv.data(), s.charge.kw.data(), w.reseau.data(), b, s.groupe, options(s, injection), w.annee);
      const hybride::Totaux t = w.annee.t;
      std::optional<hybride::Vie> vie;
      if (b.kwh > 0) vie = vieDe(w, b);
      Combinaison c;
      c.kwc = kwc;
      c.kwh = b.kwh;
      const Capex cx = capex(*s.projet, *s.resultats, kwc, b.kwh, s.ctx.kwac);
      c.capex = cx.total - (b.kwh > 0 ? 0 : cx.bat);
      const Flux e = flux(anneeDe(t), anneeDe(base), f, c.capex, periode(vie), b.kwh, s.ctx.kwac, s.ctx.deg);
      c.npc = e.npcProjet;
      c.coe = e.coe;
      c.van = e.van;
      c.ens = t.ens;
      c.ensPct = t.charge > 0 ? t.ens / t.charge * 100 : 0;
      c.heuresGE = t.heuresGE;
      c.litres = t.litres;
      c.fs = t.fractionSolaire;
      // Exact comparison is safe because fa and fb are taken straight from the literal lists.
      c.actuel = fa == 1.0 && fb == 1.0;
      lignes.push_back(c);
    }
  }
  // Flagged before sorting so that the flag travels with its row. stable_sort keeps the generation
  // order among rows with equal NPC.
  lignes[meilleure(lignes, cible)].meilleur = true;
  std::stable_sort(lignes.begin(), lignes.end(), [](const Combinaison& a, const Combinaison& b) { return a.npc < b.npc; });
  Json liste = Json::array();
  Json best;
  for (const Combinaison& c : lignes) {
    liste.push_back(ecrireCombinaison(c));
    if (c.meilleur) best = liste.back();
  }
  return Json{{"combinaisons", std::move(liste)}, {"meilleur", std::move(best)}, {"cible", cible},
              {"scenario", ref}, {"txt", "Recherche de la meilleure combinaison…"}};
}

namespace {

template <typename F>
Json avecSite(const Json& projet, const Json& resultats, const Json& pvLocal, const Json& load, const Json& ctx, F f) {
  Site s;
  // Unreadable inputs return erreur with lireSite's text, and no dispatch is run. Each call gets a
  // new Travail, so the cache of years without the project never outlives one call.
  if (const std::optional<std::string> e = lireSite(projet, resultats, pvLocal, load, ctx, s)) return erreur(*e);
  Travail w;
  return f(s, w);
}

}  // namespace

Json analyser(const Json& projet, const Json& resultats, const Json& pvLocal, const Json& load, const Json& ctx) {
  return avecSite(projet, resultats, pvLocal, load, ctx, [](Site& s, Travail& w) { return analyser(s, w); });
}

Json optimiser(const Json& projet, const Json& resultats, const Json& pvLocal, const Json& load, const Json& ctx) {
  return avecSite(projet, resultats, pvLocal, load, ctx, [](Site& s, Travail& w) { return optimiser(s, w); });
}

Json scenario(const std::string& id, const Json& projet, const Json& resultats, const Json& pvLocal,
              const Json& load, const Json& ctx) {
  return avecSite(projet, resultats, pvLocal, load, ctx,
                  [&id](Site& s, Travail& w) { return ecrireScenario(scenario(id, s, w)); });
}

}  // namespace tessaro::finance
