/*
 * Turns module and inverter library records into sheets that list any missing data, then sizes
 * strings from them. It takes design temperatures from the hourly engine or the monthly weather.
 * serie gives the string length, parMppt the strings per tracker and fusibles the string fuse, and
 * capacite combines serie and parMppt into what one inverter can take. choisir runs capacite over
 * a list of inverters and builds a few unit counts per model. It prices each count's clipping
 * through a cache, ranks them with avant and keeps eight. repartition spreads the strings evenly,
 * and each versJson serialises one result.
 */
#include "dim/exact.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "commun/js.h"
#include "dim/besoins.h"
#include "production/horaire.h"

namespace tessaro::dim {

namespace {

// Tolerance added before floor and subtracted before ceil, so that a quotient that should be whole
// but lands just off it does not change the count by one.
constexpr double EPS = 1e-9;

// A positive number of the record, else 0 (0 counts as missing).
double positif(const Json& r, std::string_view cle) {
  const double v = num(r, cle, 0);
  return v > 0 ? v : 0;
}
// Only exactly 0 falls back to the default; a negative value is kept.
double ouDefaut(double v, double defaut) { return v != 0 ? v : defaut; }

Json textes(const std::vector<std::string>& v) {
  Json j = Json::array();
  for (const std::string& s : v) j.push_back(s);
  return j;
}

}  // namespace

FicheModule ficheModule(const Json& panneau) {
  FicheModule f;
  f.id = txt(panneau, "id");
  f.nom = nomComplet(panneau);
  f.p = positif(panneau, "p");
  f.voc = positif(panneau, "voc");
  f.vmp = positif(panneau, "vmp");
  f.isc = positif(panneau, "isc");
  // Without imp the current is taken as 0.94 × Isc, e.g. Isc 14 A gives 13.16 A; if isc is missing
  // too, imp stays 0 and both appear in manque.
  f.imp = ouDefaut(positif(panneau, "imp"), 0.94 * f.isc);
  // Coefficients are read in % per kelvin and divided by 100, e.g. gv −0.25 gives −0.0025; bVmp
  // falls back to gvmp, then to the power coefficient gp, then to −0.29.
  f.bVoc = ouDefaut(num(panneau, "gv"), -0.27) / 100;
  f.bVmp = ouDefaut(num(panneau, "gvmp"), ouDefaut(num(panneau, "gp"), -0.29)) / 100;
  f.aIsc = ouDefaut(num(panneau, "gi"), 0.045) / 100;
  f.bif = num(panneau, "bif");
  // The bifacial gain exists only when bif > 0 and defaults to 7 % of bif, e.g. bif 0.7 gives
  // 0.049.
  f.gainBif = f.bif > 0 ? ouDefaut(num(panneau, "gainBif"), 0.07 * f.bif) : 0;
  f.fusMax = positif(panneau, "fusible");
  // The labels are added to manque in this order; capacite rejects the module when any is present.
  const std::pair<const char*, double> requis[] = {{"voc", f.voc}, {"vmp", f.vmp}, {"isc", f.isc},
                                                   {"imp", f.imp},
                                                   {"p", f.p}};
  for (const auto& [cle, v] : requis)
    if (v <= 0) f.manque.emplace_back(cle);
  return f;
}

Json versJson(const FicheModule& f) {
  return {{"id", f.id},     {"nom", f.nom},       {"p", f.p},       {"voc", f.voc},       {"vmp", f.vmp},
          {"isc", f.isc},   {"imp", f.imp},       {"bVoc", f.bVoc}, {"bVmp", f.bVmp},     {"aIsc", f.aIsc},
          {"bif", f.bif},   {"gainBif", f.gainBif}, {"fusMax", f.fusMax}, {"manque", textes(f.manque)}};
}

FicheOnduleur ficheOnduleur(const Json& o) {
  FicheOnduleur f;
  f.id = txt(o, "id");
  f.fab = txt(o, "fab");
  f.nom = nomComplet(o);
  // Cuts the name at the first " (", so a model "30K (3P)" ends as "… 30K".
  if (const std::size_t par = f.nom.find(" ("); par != std::string::npos) f.nom.resize(par);
  f.kind = txt(o, "kind");
  f.pac = positif(o, "pac");
  f.vdc = positif(o, "vmax");
  const Json& plage = champ(o, "mppt");
  // mppt is read as the array [min, max]; a missing element gives 0 and is caught by the range
  // check below.
  f.mpptMin = nombre(element(plage, 0), 0);
  f.mpptMax = nombre(element(plage, 1), 0);
  // Start voltage: vdem, else vstart, else the MPPT minimum.
  f.vstart = ouDefaut(positif(o, "vdem"), ouDefaut(positif(o, "vstart"), f.mpptMin));
  f.unomFiche = positif(o, "unom") > 0;
  // Without unom, the nominal voltage is the middle of the MPPT window capped at 65 % of the DC
  // maximum, e.g. window 200–1000 V with 1,100 V gives min(600, 715) = 600 V.
  f.vnom = f.unomFiche ? positif(o, "unom") : std::min((f.mpptMin + f.mpptMax) / 2, 0.65 * f.vdc);
  f.imppt = positif(o, "imppt");
  f.iscMppt = positif(o, "iscMppt");
  f.iscFiche = f.iscMppt > 0;
  f.entrees = static_cast<int>(ouDefaut(positif(o, "chainesParMppt"), 2));
  f.iEntree = positif(o, "iEntree");
  // A missing tracker count still yields 1 tracker for the arithmetic, but it is reported in
  // manque below, which makes capacite refuse the sheet.
  f.nMppt = static_cast<int>(ouDefaut(positif(o, "nmppt"), 1));
  f.pdcMax = positif(o, "ppv");
  // verifie is true only when fiable returns 0.
  f.verifie = fiable(o) == 0;
  if (f.mpptMin <= 0 || f.mpptMax <= f.mpptMin) f.manque.emplace_back("plage MPPT");
  if (f.vdc <= 0) f.manque.emplace_back("tension DC maxi");
  if (f.imppt <= 0) f.manque.emplace_back("courant MPPT de fonctionnement");
  if (positif(o, "nmppt") <= 0) f.manque.emplace_back("nombre de MPPT");
  return f;
}

Json versJson(const FicheOnduleur& f) {
  return {{"id", f.id},           {"nom", f.nom},         {"fab", f.fab},         {"pac", f.pac},
          {"vdc", f.vdc},         {"mpptMin", f.mpptMin}, {"mpptMax", f.mpptMax}, {"vstart", f.vstart},
          {"vnom", f.vnom},       {"imppt", f.imppt},     {"iscMppt", f.iscMppt}, {"entrees", f.entrees},
          {"iEntree", f.iEntree}, {"nMppt", f.nMppt},     {"pdcMax", f.pdcMax},   {"kind", f.kind},
          {"verifie", f.verifie}, {"manque", textes(f.manque)}, {"unomFiche", f.unomFiche},
          {"iscFiche", f.iscFiche}};
}

Temperatures temperatures(const Json& projet) {
  Temperatures t;
  const Json& meteo = champ(projet, "meteo");
  const Json horaire = production::temperatures(projet);
  // The hourly engine's result takes precedence whenever it is an object; the monthly weather is
  // only the fallback, and the struct defaults (12 °C, 70 °C) remain when neither exists.
  if (horaire.is_object()) {
    t.tmin = num(horaire, "taMin", t.tmin);
    t.tcmax = num(horaire, "tcMax", t.tcmax);
    t.src = "moteur horaire 8 760 h – " + txt(horaire, "src");
    return t;
  }
  // Without tmin or tmax arrays, the monthly series t serves for both extremes.
  const Json& tmin = champ(meteo, "tmin").is_array() ? champ(meteo, "tmin") : champ(meteo, "t");
  const Json& tmax = champ(meteo, "tmax").is_array() ? champ(meteo, "tmax") : champ(meteo, "t");
  if (!tmin.is_array() || tmin.empty() || !tmax.is_array() || tmax.empty()) return t;
  double bas = 1e300, haut = -1e300;
  for (const Json& v : tmin) bas = std::min(bas, nombre(v, 1e300));
  for (const Json& v : tmax) haut = std::max(haut, nombre(v, -1e300));
  // Margins on the monthly extremes, e.g. a coldest month of 2 °C gives −1 °C and a hottest of 30
  // °C gives a 65 °C cell.
  t.tmin = bas - 3;
  t.tcmax = haut + 35;
  t.src = "météo mensuelle du site (minimale − 3 °C ; cellule = Ta max + 35 °C)";
  return t;
}

Serie serie(const FicheOnduleur& o, const FicheModule& m, const Temperatures& t) {
  Serie s;
  // The coefficient is negative, so cold raises Voc: 49.9 × (1 − 0.0025 × (15 − 25)) = 51.1475 V.
  s.vocTmin = m.voc * (1 + m.bVoc * (t.tmin - 25));
  s.vmpTc = m.vmp * (1 + m.bVmp * (t.tcmax - 25));
  s.vmpTmin = m.vmp * (1 + m.bVmp * (t.tmin - 25));
  // Vmp at 45 °C, 20 K above the reference, used for the target length.
  s.vmp45 = m.vmp * (1 + 20 * m.bVmp);
  // Longest string whose cold Voc stays under 98 % of the DC maximum: floor(0.98 × 1,100 ÷
  // 51.1475) = floor(21.08) = 21.
  s.nmax = s.vocTmin > 0 ? static_cast<int>(std::floor(0.98 * o.vdc / s.vocTmin + EPS)) : 0;
  // Shortest string whose hot Vmp reaches 1.05 × MPPT minimum or the start voltage, whichever is
  // higher: 210 ÷ 35.65 = 5.89 gives 6; with no hot Vmp it is 1.
  s.nmin = s.vmpTc > 0 ? static_cast<int>(std::ceil(std::max(1.05 * o.mpptMin, o.vstart) / s.vmpTc - EPS)) : 1;
  // Cold Vmp must also stay within the MPPT maximum: with 500 V and 42.19 V per module, 12 modules
  // give 506 V, so nmax drops to 11 and b3 is set.
  while (s.nmax > 0 && s.nmax * s.vmpTmin > o.mpptMax) {
    --s.nmax;
    s.b3 = true;
  }
  // ok stays false and n stays 0; capacite treats this as no capacity.
  if (s.nmax < s.nmin || s.nmax < 1) {
    s.alertes.push_back("Aucune longueur de chaîne possible : Nmin " + std::to_string(s.nmin) + " > Nmax " +
                        std::to_string(s.nmax) + ".");
    return s;
  }
  s.ok = true;
  // Target length from the nominal voltage: 600 ÷ (41 × 0.942) = 15.54, giving n = 16.
  s.cible = s.vmp45 > 0 ? o.vnom / s.vmp45 : s.nmax;
  s.n = s.nmin;
  // Scanning upward with <= lets a later, longer length replace an equally close shorter one.
  for (int n = s.nmin; n <= s.nmax; ++n)
    if (std::abs(n - s.cible) <= std::abs(s.n - s.cible) + EPS) s.n = n;  // the longer on a tie
  s.v45 = s.n * s.vmp45;
  s.vocChaine = s.n * s.vocTmin;
  // Only a warning: ok stays true.
  if (s.v45 < 0.5 * o.vnom)
    s.alertes.push_back("Tension de chaîne " + js::nombreEnTexte(js::round(s.v45)) + " V < 50 % de la tension nominale (" +
                        js::nombreEnTexte(js::round(o.vnom)) + " V).");
  return s;
}

Json versJson(const Serie& s) {
  return {{"vocTmin", s.vocTmin}, {"vmpTc", s.vmpTc}, {"vmpTmin", s.vmpTmin}, {"vmp45", s.vmp45},
          {"nmin", s.nmin},       {"nmax", s.nmax},   {"b3", s.b3},           {"cible", s.cible},
          {"ok", s.ok},           {"n", s.n},         {"v45", s.v45},         {"vocChaine", s.vocChaine},
          {"alertes", textes(s.alertes)}};
}

ParMppt parMppt(const FicheOnduleur& o, const FicheModule& m, bool connecteursY) {
  ParMppt r;
  // The input count always comes first and is doubled with Y connectors; the current limits are
  // added only when both sheets give the values.
  r.limites.emplace_back(std::string("entrées par MPPT") + (connecteursY ? " (connecteurs en Y choisis)" : ""),
                         o.entrees * (connecteursY ? 2 : 1));
  if (o.imppt > 0 && m.imp > 0)
    r.limites.emplace_back("courant de fonctionnement " + js::nombreEnTexte(o.imppt) + " A par MPPT",
                           static_cast<int>(std::floor(o.imppt / (m.imp * (1 + m.gainBif)) + 1e-9)));
  if (o.iscMppt > 0 && m.isc > 0)
    r.limites.emplace_back("Isc maxi " + js::nombreFrCourt(o.iscMppt, 1) + " A par MPPT (1,25 × Isc)",
                           static_cast<int>(std::floor(o.iscMppt / (1.25 * m.isc) + 1e-9)));
  r.np = r.limites.front().second;
  r.limite = r.limites.front().first;
  // The smallest limit wins; with strict < an earlier label stays on a tie, so with 2 inputs, 2 by
  // current and 2 by Isc the label is the input count.
  for (const auto& [lib, n] : r.limites)
    if (n < r.np) {
      r.np = n;
      r.limite = lib;
    }
  // np may be 0 when a single module's current exceeds the tracker; capacite then returns nothing.
  r.np = std::max(0, r.np);
  return r;
}

Json versJson(const ParMppt& p) {
  Json l = Json::array();
  for (const auto& [lib, n] : p.limites) l.push_back({{"lib", lib}, {"n", n}});
  return {{"np", p.np}, {"limite", p.limite}, {"limites", std::move(l)}};
}

Fusibles fusibles(int chainesEnParallele, const FicheModule& m) {
  Fusibles f;
  // Fewer than 3 strings in parallel need no fuse; requis stays false and In 0.
  if (chainesEnParallele < 3) {
    f.texte = "Pas de fusible de chaîne (moins de 3 chaînes en parallèle).";
    return f;
  }
  f.requis = true;
  f.mini = 1.5 * m.isc;
  // Range 1.5 × Isc to 2.4 × Isc, further capped by the module's series fuse, e.g. Isc 14 A with a
  // 25 A fuse gives 21–25 A.
  f.maxi = m.fusMax > 0 ? std::min(2.4 * m.isc, m.fusMax) : 2.4 * m.isc;
  // CAL_FUS is ascending, so the smallest standard rating in range is taken, e.g. 25 A for 21–33.6
  // A.
  for (double c : CAL_FUS)
    if (c >= f.mini - EPS && c <= f.maxi + EPS) {
      f.In = c;
      break;
    }
  // A module fuse below 1.5 × Isc, e.g. 20 A against 21 A, leaves no rating and In stays 0.
  if (f.In == 0) {
    f.texte = "Aucun calibre normalisé entre " + nfx(f.mini, 1) + " et " + nfx(f.maxi, 1) +
              " A : vérifiez le fusible série maxi du module.";
    return f;
  }
  f.texte = "Fusibles gPV " + js::nombreEnTexte(f.In) + " A sur chaque chaîne (1,5 × Isc = " + nfx(f.mini, 1) +
            " A ≤ In ≤ " + nfx(f.maxi, 1) + " A" +
            (m.fusMax > 0 ? ", fusible série maxi du module " + js::nombreEnTexte(m.fusMax) + " A"
                          : std::string(", fusible série maxi du module à confirmer")) +
            ").";
  return f;
}

Json versJson(const Fusibles& f) {
  return {{"requis", f.requis}, {"In", f.In}, {"mini", f.mini}, {"maxi", f.maxi}, {"texte", f.texte}};
}

std::optional<Capacite> capacite(const FicheOnduleur& o, const FicheModule& m, const Temperatures& t,
                                 bool connecteursY) {
  // Checks run in order: complete sheets, a possible length, then at least one string per tracker.
  if (!o.manque.empty() || !m.manque.empty()) return std::nullopt;
  Capacite c;
  c.s = serie(o, m, t);
  if (!c.s.ok) return std::nullopt;
  c.pm = parMppt(o, m, connecteursY);
  if (c.pm.np < 1) return std::nullopt;
  // e.g. 2 strings on each of 2 trackers of 16 modules of 500 W: 4 × 16 × 500 ÷ 1000 = 32 kWp.
  c.chaines = c.pm.np * o.nMppt;
  c.kwcMax = c.chaines * c.s.n * m.p / 1000;
  return c;
}

std::optional<Capacite> capacite(const Json& onduleur, const Json& panneau, const Json& projet) {
  return capacite(ficheOnduleur(onduleur), ficheModule(panneau), temperatures(projet),
                  booleen(champ(champ(projet, "cablage"), "connY"), false));
}

namespace {

// Without weather: 3.5 % per 0.1 of DC/AC ratio above 1.15.
double ecretageSansMeteo(double kwc, double kwac) {
  // e.g. 130 kWp on 100 kW gives (1.3 − 1.15) × 3.5 = 0.525 %; a zero AC power gives 0.
  const double r = kwac > 0 ? kwc / kwac : 0;
  return r <= 1.15 ? 0 : (r - 1.15) * 3.5;
}

// The clipping of the candidates of one choice: the project's hourly profile looked up once, each AC
// power computed once (many models share a rating).
class EcretageDesCandidats {
 public:
  EcretageDesCandidats(const Json& projet, double kwc)
      : profil_(champ(projet, "meteo").is_object() ? &production::profil(projet) : nullptr),
        kwc_(kwc),
        eDC_(profil_ ? production::energieDC(*profil_, kwc) : 0) {}

  double operator()(double kwac) {
    if (profil_ == nullptr || kwac <= 0) return ecretageSansMeteo(kwc_, kwac);
    // Linear search with exact equality; equal ratings times equal counts give identical doubles.
    for (const auto& [p, e] : vus_)
      if (p == kwac) return e;
    const double e = production::ecretage(*profil_, kwc_, eDC_, kwac);
    vus_.emplace_back(kwac, e);
    return e;
  }

 private:
  const production::ProfilRapide* profil_;
  double kwc_, eDC_;
  std::vector<std::pair<double, double>> vus_;
};

}  // namespace

double ecretage(const Json& projet, double kwc, double kwac) {
  // The hourly engine is used only with meteo present and a positive AC power; otherwise the ratio
  // rule applies.
  if (champ(projet, "meteo").is_object() && kwac > 0) return production::ecretage(projet, kwc, kwac);
  return ecretageSansMeteo(kwc, kwac);
}

namespace {

std::string texteCapacite(const Capacite& c) {
  return "au plus " + std::to_string(c.chaines) + " chaînes de " + std::to_string(c.s.n) +
         " modules par onduleur = " + nf0(c.kwcMax) + " kWc (" + std::to_string(c.pm.np) +
         " chaîne(s) par MPPT, limite : " + c.pm.limite + ")";
}

bool avant(const Solution& a, const Solution& b) {
  // A ratio outside the limits weighs 4 and excessive clipping 2, so a ratio failure always ranks
  // after a clipping failure.
  const int ra = (a.okRatio ? 0 : 4) + (a.okEcr ? 0 : 2), rb = (b.okRatio ? 0 : 4) + (b.okEcr ? 0 : 2);
  if (ra != rb) return ra < rb;
  // Gaps to the target are compared in 5 % steps, e.g. 8/192 = 4.2 % is step 0 and 18/192 = 9.4 %
  // step 1; within a step fewer units, then the exact gap, then the smaller AC power win.
  const int pa = static_cast<int>(std::floor(a.ecart / 0.05)), pb = static_cast<int>(std::floor(b.ecart / 0.05));
  if (pa != pb) return pa < pb;
  if (a.n != b.n) return a.n < b.n;
  if (a.ecart != b.ecart) return a.ecart < b.ecart;
  return a.kwac < b.kwac;
}

}  // namespace

ResultatChoix choisir(const OptionsChoix& opt) {
  ResultatChoix r;
  r.rMin = opt.rMin;
  r.rMax = opt.rMax;
  r.ecrMax = opt.ecrMax;
  // Without a given target the AC power is kwc over the mean ratio, e.g. 240 ÷ 1.2 = 200 kW.
  r.cible = opt.cible > 0 ? opt.cible : opt.kwc / ((opt.rMin + opt.rMax) / 2);
  // Without a list or a panel the result has the target and limits but no candidates.
  if (opt.liste == nullptr || opt.pan == nullptr || !opt.liste->is_array()) return r;
  // A static empty object keeps the projet reference valid when no project is given.
  static const Json vide = Json::object();
  const Json& projet = opt.projet ? *opt.projet : vide;
  const FicheModule m = ficheModule(*opt.pan);
  const Temperatures t = temperatures(projet);
  const bool y = booleen(champ(champ(projet, "cablage"), "connY"), false);
  std::vector<Solution> toutes;
  EcretageDesCandidats ecretageDe(projet, opt.kwc);
  // Modules needed, rounded up: 240 kWp of 500 W modules gives 480; 0 without a panel power, which
  // rejects every model below.
  const int modules = m.p > 0 ? static_cast<int>(std::ceil(opt.kwc * 1000 / m.p - 1e-9)) : 0;
  for (const Json& o : *opt.liste) {
    const FicheOnduleur fo = ficheOnduleur(o);
    const std::optional<Capacite> c = capacite(fo, m, t, y);
    // A model without AC power is rejected even when its strings fit.
    if (!c || fo.pac <= 0) {
      r.rejets.push_back(fo.nom + " : fiche incomplète ou chaîne impossible");
      continue;
    }
    // Each unit needs at least one string of Nmin modules: more units than the array fills that way would
    // make the array grow to fit the inverters.
    const int unitesPleines = modules / std::max(1, c->s.nmin);
    if (unitesPleines < 1) {
      r.rejets.push_back(fo.nom + " écarté : " + std::to_string(modules) + " modules, moins qu'une chaîne de " +
                         std::to_string(c->s.nmin) + " modules (tension MPPT minimale)");
      continue;
    }
    const double kwUnite = fo.pac / 1000;
    // nRatio keeps the ratio at or below rMax, nDc gives enough DC capacity and nCible is nearest
    // the target, e.g. 240 kWp on 100 kW units with rMax 1.3 gives nRatio 2 and, for a 192 kW
    // target, nCible 2.
    const int nRatio = static_cast<int>(std::ceil(opt.kwc / (kwUnite * opt.rMax) - 1e-9));
    const int nDc = static_cast<int>(std::ceil(opt.kwc / c->kwcMax - 1e-9));
    const int nCible = std::max(1, static_cast<int>(js::round(r.cible / kwUnite)));
    // Only a note: candidates below nDc are filtered out in the loop.
    if (nCible < nDc)
      r.rejets.push_back(std::to_string(nCible) + " × " + fo.nom + " (" + nf0(nCible * kwUnite) +
                         " kW AC) écarté : " + nf0(opt.kwc) + " kWc à raccorder mais au plus " + nf0(nCible * c->kwcMax) +
                         " kWc (" + std::to_string(c->pm.np) + " chaîne(s) par MPPT, limite : " + c->pm.limite + ")");
    std::vector<int> vus;
    for (int n : {nCible - 1, nCible, nCible + 1, nRatio, nDc}) {
      // Each count is kept once, within 1–60 units, at least nDc and at most what the modules
      // fill.
      if (n < 1 || n > 60 || n < nDc || n > unitesPleines || std::find(vus.begin(), vus.end(), n) != vus.end()) continue;
      vus.push_back(n);
      Solution s;
      // Points into the caller's list, which must outlive the result.
      s.o = &o;
      s.n = n;
      s.mod = fo.nom;
      s.kwac = n * kwUnite;
      s.ratio = opt.kwc / s.kwac;
      s.ecr = ecretageDe(s.kwac);
      s.ecart = std::abs(s.kwac - r.cible) / r.cible;
      // The ratio limits are checked with a 1e-6 tolerance so that a ratio exactly on a limit
      // passes.
      s.okRatio = s.ratio >= opt.rMin - 1e-6 && s.ratio <= opt.rMax + 1e-6;
      s.okEcr = s.ecr <= opt.ecrMax;
      s.capacite = texteCapacite(*c);
      toutes.push_back(std::move(s));
    }
  }
  // The stable sort keeps list order among equal candidates; the best is taken before the list is
  // cut to eight.
  std::stable_sort(toutes.begin(), toutes.end(), avant);
  if (!toutes.empty()) r.meilleure = toutes.front();
  if (toutes.size() > 8) toutes.resize(8);
  r.solutions = std::move(toutes);
  return r;
}

Json versJson(const Solution& s) {
  return {{"id", s.o ? txt(*s.o, "id") : ""}, {"mod", s.mod},    {"n", s.n},         {"kwac", s.kwac},
          {"ratio", s.ratio},                 {"ecr", s.ecr},    {"ecart", s.ecart}, {"okRatio", s.okRatio},
          {"okEcr", s.okEcr},                 {"capacite", s.capacite}};
}

Json versJson(const ResultatChoix& r) {
  Json sol = Json::array();
  for (const Solution& s : r.solutions) sol.push_back(versJson(s));
  return {{"meilleure", r.meilleure ? versJson(*r.meilleure) : Json()},
          {"solutions", std::move(sol)},
          {"rejets", textes(r.rejets)},
          {"cible", r.cible},
          {"rMin", r.rMin},
          {"rMax", r.rMax},
          {"ecrMax", r.ecrMax}};
}

Plan repartition(int chaines, int onduleurs, int trackers, int modules) {
  Plan p;
  // Counts below 1 become 1, avoiding a division by zero.
  onduleurs = std::max(1, onduleurs);
  trackers = std::max(1, trackers);
  for (int k = 0; k < onduleurs; ++k) {
    // The first chaines % onduleurs inverters get one extra string, and the same rule splits each
    // inverter's strings over its trackers: 7 strings on 2 inverters give 4 and 3, then 2+2 and
    // 2+1.
    const int parOnd = chaines / onduleurs + (k < chaines % onduleurs ? 1 : 0);
    p.parOnd.push_back(parOnd);
    for (int j = 0; j < trackers; ++j) {
      const int n = parOnd / trackers + (j < parOnd % trackers ? 1 : 0);
      // Trackers left without a string get no line.
      if (n > 0) p.lignes.push_back({k + 1, j + 1, n, n * modules});
    }
  }
  const auto [mini, maxi] = std::minmax_element(p.parOnd.begin(), p.parOnd.end());
  // With this split the counts differ by at most 1, so egal holds.
  p.egal = *maxi - *mini <= 1;
  return p;
}

Json versJson(const Plan& p) {
  Json lignes = Json::array();
  for (const LignePlan& l : p.lignes)
    lignes.push_back({{"ond", "OND" + std::to_string(l.ond)},
                      {"mppt", "MPPT" + std::to_string(l.mppt)},
                      {"chaines", l.chaines},
                      {"modules", l.modules}});
  return {{"lignes", std::move(lignes)}, {"parOnd", p.parOnd}, {"egal", p.egal}};
}

}  // namespace tessaro::dim
