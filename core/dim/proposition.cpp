/*
 * Builds an equipment proposal for a project from a library of records: array power and panel,
 * inverter count, charge regulators, and either a low-voltage bank, high-voltage cabinets or
 * AC-coupled storage cabinets. `proposer` makes one Contexte, runs `proposer0` (array, optional AC
 * coupling, inverter search, storage, then a possible switch to automatic AC coupling), then
 * rechecks the strings with `chaines` up to 30 times. On each string error it reacts by adding
 * inverters or regulators, excluding an inverter and proposing again, limiting the array, or
 * changing the panel. Chosen equipment is held as pointers to library records, and each change
 * adds a French note to the proposal.
 */
#include "dim/proposition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "commun/js.h"
#include "data/dispo.h"
#include "dim/chaines.h"
#include "dim/equipement.h"
#include "dim/exact.h"
#include "dim/stockage.h"

namespace tessaro::dim {

// The equipment choices come from "materiel" and the sun hours from the project's "meteo". The
// field order matches the brace initialisation used by callers.
Demandes demandesDu(const Json& projet, const Json& tsdata) {
  return {projet, champ(projet, "materiel"), tsdata, besoins(projet), psh(champ(projet, "meteo"))};
}

// Bounds are inclusive. For example, 1200 W gives 12 V, 2500 W gives 24 V and 3001 W gives 48 V.
int tensionBatterie(double pac) { return pac <= 1200 ? 12 : pac <= 3000 ? 24 : 48; }

namespace {

using Liste = std::vector<const Json*>;
// Serves as the default upper bound and as the starting "best" value, so any finite candidate
// beats it.
constexpr double INF = std::numeric_limits<double>::infinity();

// When SYSTEMES is not an array or holds no record with the id, the function falls back to
// element(s, 1).
const Json& systemeDe(const Json& tsdata, std::string_view id) {
  const Json& s = champ(tsdata, "SYSTEMES");
  if (s.is_array())
    for (const Json& x : s)
      if (texte(champ(x, "id")) == id) return x;
  return element(s, 1);
}

bool aLeDrapeau(const Json& r, std::string_view cle) { return booleen(champ(r, cle), false); }
// Only a fiable value of 0 counts as verified. Elsewhere, lower fiable values also sort first.
bool verifie(const Json& r) { return fiable(r) == 0; }
std::string kw(double w) { return nf0(w / 1000); }
std::string nb(int n) { return std::to_string(n); }
// Subtracts 1e-9 so that floating error just above an integer does not add a unit. For example,
// 3.0000000001 gives 3, 3.1 gives 4 and 0 gives 0.
int plafond(double x) { return static_cast<int>(std::ceil(x - 1e-9)); }

// What one pass of the proposal works with.
struct Contexte {
  Contexte(const Demandes& demandes, const Json& sys, std::string type) : d(demandes), systeme(sys), id(std::move(type)) {}
  const Demandes& d;
  const Json& systeme;
  std::string id;  // system type
  // True only when the system record has the battery flag and its id is not "reseau".
  bool stockage = false;
  std::vector<std::string> prefPan, prefOnd, prefBat;
  int phases = 1;
  bool phasesDonnees = false;
  std::string couplage;  // "ac", "dc" or ""
  Choix cPan = Choix::Manuel, cOnd = Choix::Manuel, cBat = Choix::Manuel;
  // Grows across calls to `proposer0` made by `tropDeChaines`, so each new pass skips every
  // inverter excluded so far.
  std::vector<std::string> exclus;  // inverter ids set aside by the correction loop
  // When true, `candidats` and `enParallele` ignore the inverter brand preferences.
  bool sansMarque = false;
  const Json& materiel() const { return d.materiel; }
  const Json& liste(const char* cle) const { return champ(d.tsdata, cle); }
};

// The project's system id defaults to "hybride". `c.id` then takes the id of the record actually
// found, so an unknown system takes the fallback record's id.
Contexte contexteDe(const Demandes& d) {
  const std::string id(texte(champ(d.projet, "systeme"), "hybride"));
  const Json& sys = systemeDe(d.tsdata, id);
  Contexte c(d, sys, std::string(texte(champ(sys, "id"), "hybride")));
  c.stockage = aLeDrapeau(sys, "batterie") && c.id != "reseau";
  c.prefPan = marquesDu(d.materiel, "pan");
  c.prefOnd = marquesDu(d.materiel, "ond");
  c.prefBat = marquesDu(d.materiel, "bat");
  const Json& m = c.materiel();
  // Only a positive phase count counts as given. Otherwise phases is 1 and phasesDonnees stays
  // false, which lets `hauteTension` and `couplageAC` default to three phases.
  c.phasesDonnees = num(m, "phases") > 0;
  c.phases = c.phasesDonnees ? static_cast<int>(num(m, "phases")) : 1;
  c.couplage = txt(m, "couplage");
  c.cPan = choixDu(m, "pan");
  c.cOnd = choixDu(m, "ond");
  c.cBat = choixDu(m, "bat");
  return c;
}

}  // namespace

double kwcCible(const Json& systeme, const Json& projet, const Besoins& b, const HeuresSoleil& h) {
  const std::string id(texte(champ(systeme, "id"), "hybride"));
  const bool stockage = booleen(champ(systeme, "batterie"), false) && id != "reseau";
  double cible;
  if (id == "reseau") {
    cible = b.Ejour * 0.6 / (h.moy * 0.8);
  } else if (id == "secours" && !booleen(champ(projet, "avecPV"), false)) {
    cible = 0;
  } else {
    const double hs = id == "hybride" ? std::max(h.min, 0.6 * h.moy) : h.min;
    cible = b.Ejour / (hs * (stockage ? 0.68 : 0.8));
  }
  return std::max(0.0, cible / 1000);
}

namespace {

// Step 3: the panel.
void choisirPanneau(const Contexte& c, Proposition& p) {
  const Json& m = c.materiel();
  const Json* choisi = trouver(c.d.tsdata, texte(champ(m, "panneau")));
  // First takes the imposed panel, else the library's element(…, 1) when it is an object, else
  // null. Manual mode stops here with that panel.
  p.panneau = choisi ? choisi : (element(c.liste("PANNEAUX"), 1).is_object() ? &element(c.liste("PANNEAUX"), 1) : nullptr);
  if (c.cPan != Choix::Auto) return;
  // In automatic mode, a verified imposed panel of an accepted brand is kept.
  if (choisi && verifie(*choisi) && mqOk(txt(*choisi, "fab"), c.prefPan)) return;
  const auto candidats = [&](bool marque) {
    Liste l;
    for (const Json& x : c.liste("PANNEAUX"))
      if (verifie(x) && num(x, "p") >= 400 && (!marque || mqOk(txt(x, "fab"), c.prefPan))) l.push_back(&x);
    std::stable_sort(l.begin(), l.end(), [](const Json* a, const Json* b) { return num(*a, "p") < num(*b, "p"); });
    return l;
  };
  Liste l = candidats(true);
  if (l.empty() && !c.prefPan.empty()) {
    l = candidats(false);
    p.notes.push_back("Aucun panneau vérifié de " + joindre(c.prefPan, " / ") +
                      " dans la bibliothèque : panneau d'une autre marque éprouvée proposé (modifiable).");
  }
  // `champPV` calls this before it applies kwcImpose or the specified peak, so the 10 kWc
  // threshold uses the computed target. At or below 10 kWc the smallest candidate is picked, above
  // it the largest.
  if (!l.empty()) p.panneau = p.kwc <= 10 ? l.front() : l.back();
}

// Returns 0 with no array, no panel or no panel power, and at least 1 otherwise. For example, 10
// kWc of 445 W panels gives 10000/445 ≈ 22.47, which gives 23.
int panneauxPour(double kwc, const Json* panneau) {
  if (kwc <= 0 || panneau == nullptr || num(*panneau, "p") <= 0) return 0;
  return std::max(1, plafond(kwc * 1000 / num(*panneau, "p")));
}

// The order of the returned kinds is the preference rank read by `rangGenre`.
std::vector<std::string> genresPour(const Contexte& c) {
  if (c.id == "reseau" || (c.id == "centrale" && !c.stockage)) return {"reseau"};
  if (c.id == "hybride" || c.id == "centrale") return {"hybride", "chargeur"};
  if (c.id == "pompage") return {"pompe"};
  return {"autonome", "hybride", "chargeur"};
}

bool reseauSeul(const std::vector<std::string>& genres) { return genres.size() == 1 && genres[0] == "reseau"; }

int rangGenre(const std::vector<std::string>& genres, const std::string& kind) {
  const auto it = std::find(genres.begin(), genres.end(), kind);
  // A rank of 99 marks a kind the system does not accept. Callers test against it.
  return it == genres.end() ? 99 : static_cast<int>(it - genres.begin());
}

bool exclu(const Contexte& c, const Json& o) {
  return std::find(c.exclus.begin(), c.exclus.end(), txt(o, "id")) != c.exclus.end();
}

bool ubatEgale(const Json& o, double ubat) {
  const Json& u = champ(o, "ubat");
  return u.is_number() && nombre(u, 0) == ubat;
}

// For 48 V the bank's nominal voltage is 51.2 V. Voltages other than 12, 24 and 48 pass through
// unchanged.
double tensionNominaleBanc(double ubat) { return ubat == 48 ? 51.2 : ubat == 24 ? 25.6 : ubat == 12 ? 12.8 : ubat; }

bool entreeHauteTension(const Json& o) { return aLeDrapeau(o, "hv") || txt(o, "ubat") == "HV"; }

// Whether a low-voltage bank can be built for this inverter: the bank follows the inverter's numeric
// battery voltage, whose nominal value must lie in the battery window the sheet states. A high-voltage
// battery input, or an inverter stating no battery voltage, takes no low-voltage bank.
bool prendUnBancBasseTension(const Json& o) {
  if (entreeHauteTension(o) || !champ(o, "ubat").is_number()) return false;
  const Json& plage = champ(o, "ubatPlage");
  // Without a two-value ubatPlage, the bank is accepted.
  if (!plage.is_array() || plage.size() < 2) return true;
  const double u = tensionNominaleBanc(num(o, "ubat"));
  // A missing upper bound reads as infinity. The 1e-9 tolerance keeps exact bounds inside the
  // window.
  return u >= nombre(plage[0], 0) - 1e-9 && u <= nombre(plage[1], INF) + 1e-9;
}

// Step 9: inverters that can serve the needs alone, best first.
Liste candidats(const Contexte& c, const Proposition& p, const std::vector<std::string>& genres, double pac) {
  // ubat defaults to 48 when p.ubat is not numeric, for example "HV" or "AC".
  const double ubat = nombre(p.ubat, 48);
  const auto utilisable = [&](const Json& o) {
    return !aLeDrapeau(o, "manuel") && !champ(o, "toutEnUn").is_string() && !exclu(c, o) &&
           rangGenre(genres, txt(o, "kind")) < 99;
  };
  const auto tension = [&](const Json& o) {
    const std::string k = txt(o, "kind");
    return k == "reseau" || k == "pompe" || (ubatEgale(o, ubat) && prendUnBancBasseTension(o));
  };
  const auto puissance = [&](const Json& o) {
    // An inverter stating no peak power is judged on its pac.
    return num(o, "pac") >= pac && num(o, "pic", num(o, "pac")) >= c.d.B.pic;
  };
  const auto filtrer = [&](auto garder) {
    Liste l;
    for (const Json& o : c.liste("ONDULEURS"))
      if (utilisable(o) && garder(o)) l.push_back(&o);
    return l;
  };
  Liste l = filtrer([&](const Json& o) {
    return tension(o) && puissance(o) && (c.sansMarque || mqOk(txt(o, "fab"), c.prefOnd));
  });
  // The filters loosen in turn: first brand, voltage and power; then voltage and power; then power
  // with a buildable bank. The last filter no longer checks the peak demand.
  if (l.empty()) l = filtrer([&](const Json& o) { return tension(o) && puissance(o); });
  // Last resort: any power-fit inverter of an allowed kind, as long as its bank can be built to it.
  if (l.empty())
    l = filtrer([&](const Json& o) {
      const std::string k = txt(o, "kind");
      return num(o, "pac") >= pac && (k == "reseau" || k == "pompe" || prendUnBancBasseTension(o));
    });
  // Each narrowing is applied only when it leaves at least one inverter. A criterion no candidate
  // meets is therefore skipped, not fatal.
  const auto resserrer = [&](auto garder) {
    Liste r;
    for (const Json* o : l)
      if (garder(*o)) r.push_back(o);
    if (!r.empty()) l = std::move(r);
  };
  resserrer([&](const Json& o) { return num(o, "ph", 1) == c.phases; });
  resserrer([&](const Json& o) { return verifie(o); });
  if (p.panneau)
    resserrer([&](const Json& o) { return capacitePV(o, *p.panneau, 1.05, false) >= p.kwc * 1000; });
  // Orders by kind rank, then fiable, then rising pac, so the smallest adequate inverter of the
  // preferred kind comes first.
  std::stable_sort(l.begin(), l.end(), [&](const Json* a, const Json* b) {
    const int ka = rangGenre(genres, txt(*a, "kind")), kb = rangGenre(genres, txt(*b, "kind"));
    if (ka != kb) return ka < kb;
    if (fiable(*a) != fiable(*b)) return fiable(*a) < fiable(*b);
    return num(*a, "pac") < num(*b, "pac");
  });
  return l;
}

// Rank of a B7 solution for the panel trials.
int rang(const Solution& s) { return (s.okRatio ? 0 : 4) + (s.okEcr ? 0 : 2) + (s.ecart <= 0.25 ? 0 : 1); }

// Keeps at most 6 rejects and the solutions at indices 1 to 5. "retenu" stays null when there is
// no best solution.
Json rapportChoix(const ResultatChoix& r) {
  Json rejets = Json::array(), autres = Json::array();
  for (std::size_t i = 0; i < r.rejets.size() && i < 6; ++i) rejets.push_back(r.rejets[i]);
  for (std::size_t i = 1; i < r.solutions.size() && i < 6; ++i) autres.push_back(versJson(r.solutions[i]));
  Json retenu;
  if (r.meilleure)
    retenu = {{"mod", r.meilleure->mod}, {"n", r.meilleure->n}, {"kwac", r.meilleure->kwac},
              {"ratio", r.meilleure->ratio}, {"ecr", r.meilleure->ecr}};
  return {{"rejets", std::move(rejets)}, {"cible", r.cible}, {"rMin", r.rMin}, {"rMax", r.rMax},
          {"ecrMax", r.ecrMax},         {"retenu", retenu},  {"autres", std::move(autres)}};
}

struct Ratios {
  double rMin, rMax, ecrMax;
};
Ratios ratiosDu(const Json& materiel) {
  // The defaults are a ratio window of 1.1 to 1.3 and an ecrMax of 2.
  return {num(materiel, "ratioMin", 1.1), num(materiel, "ratioMax", 1.3), num(materiel, "ecrMax", 2)};
}

Json listeJson(const Liste& l) {
  Json j = Json::array();
  for (const Json* o : l) j.push_back(*o);
  return j;
}

// Verified grid inverters of the phase count, preferred brand first (all brands when none of them fits).
std::vector<Json> listesReseau(const Contexte& c) {
  Liste marque, toutes;
  for (const Json& o : c.liste("ONDULEURS")) {
    if (txt(o, "kind") != "reseau" || !verifie(o) || aLeDrapeau(o, "manuel") || exclu(c, o)) continue;
    if (num(o, "ph", 1) != c.phases) continue;
    toutes.push_back(&o);
    if (!c.prefOnd.empty() && mqOk(txt(o, "fab"), c.prefOnd)) marque.push_back(&o);
  }
  std::vector<Json> r;
  // The brand list exists only when preferences are set and match. The all-brands list is always
  // last, so `choixReseau` falls back to it.
  if (!marque.empty()) r.push_back(listeJson(marque));
  r.push_back(listeJson(toutes));
  return r;
}

// The inverter choice of the pipeline (B7 on the candidate lists, with panel trials in automatic mode).
// Returns false when no solution exists.
bool choixReseau(const Contexte& c, Proposition& p, const std::vector<Json>& listes, double cible) {
  const Ratios q = ratiosDu(c.materiel());
  // Tries the lists in order and keeps the first result that has a best solution. Otherwise it
  // returns the last list's result.
  const auto essayer = [&](const Json* pan) {
    ResultatChoix best;
    for (const Json& l : listes) {
      OptionsChoix o;
      o.kwc = p.kwc;
      o.cible = cible;
      o.rMin = q.rMin;
      o.rMax = q.rMax;
      o.ecrMax = q.ecrMax;
      o.liste = &l;
      o.pan = pan;
      o.projet = &c.d.projet;
      best = choisir(o);
      if (best.meilleure) break;
    }
    return best;
  };
  // Without a panel, the function returns false before choixB, choixOnd or any note is set.
  if (!p.panneau) return false;
  ResultatChoix r = essayer(p.panneau);
  if (c.cPan == Choix::Auto) {
    const Json& crit = champ(c.d.projet, "crit");
    // The minimum panel power is 400 W, unless "crit" is active with a positive panPmin.
    const double pmin = booleen(champ(crit, "actif"), false) && num(crit, "panPmin") > 0 ? num(crit, "panPmin") : 400;
    for (const Json& x : c.liste("PANNEAUX")) {
      if (&x == p.panneau || !verifie(x) || num(x, "p") < pmin || !mqOk(txt(x, "fab"), c.prefPan)) continue;
      ResultatChoix e = essayer(&x);
      if (!e.meilleure) continue;
      // A panel wins with a strictly better rank, or with the same rank and fewer inverter units.
      // Ties keep the earlier panel.
      const bool gagne = !r.meilleure || rang(*e.meilleure) < rang(*r.meilleure) ||
                         (rang(*e.meilleure) == rang(*r.meilleure) && e.meilleure->n < r.meilleure->n);
      if (!gagne) continue;
      // The solutions point into the list they were made from, which `listes` keeps alive.
      r = std::move(e);
      p.panneau = &x;
      p.panChange = true;
    }
    if (p.panChange) {
      // The panel count is recomputed only when the panel changed, keeping p.kwc.
      p.nPan = panneauxPour(p.kwc, p.panneau);
      p.notes.push_back("Panneau " + nomComplet(*p.panneau) +
                        " retenu : il permet le meilleur choix d'onduleurs (courant de court-circuit compatible avec les entrées MPPT).");
    }
  }
  p.choixB = versJson(r);
  p.choixOnd = rapportChoix(r);
  if (!r.meilleure) return false;
  const Solution& s = *r.meilleure;
  // The solution's record lives in a list copy: find the library record of the same id.
  p.onduleur = trouver(c.d.tsdata, texte(champ(*s.o, "id")));
  p.nOnd = s.n;
  p.notes.push_back("Onduleurs : " + nb(s.n) + " × " + s.mod + " = " + nf0(s.kwac) + " kW AC pour " + nf0(p.kwc) +
                    " kWc (cible " + nf0(r.cible) + " kW AC, rapport DC/AC " + nfx(s.ratio, 2) + ", écrêtage estimé " +
                    nf0(s.ecr) + " %)" +
                    (s.okRatio ? std::string()
                               : " – rapport DC/AC hors de la plage " + nf0(q.rMin) + " à " + nf0(q.rMax) +
                                     " : aucun modèle ne permet mieux") +
                    ".");
  // Still false when a solution exists but its id has no record in the library.
  return p.onduleur != nullptr;
}

// The ending of a note on units in parallel.
std::string finParallele(const Json& o, int n, bool court) {
  if (txt(o, "kind") == "reseau") return ".";
  if (paralleleChiffre(o)) {
    const int k = maxParallele(o);
    if (n <= k) return ".";
    return court ? " : AU-DELÀ des " + nb(k) + " en parallèle permis, choisissez un modèle plus puissant."
                 : " : AU-DELÀ des " + nb(k) + " appareils en parallèle permis par le fabricant, choisissez un modèle plus puissant.";
  }
  if (champ(o, "parallele").is_boolean() && champ(o, "parallele").get<bool>())
    return " (mise en parallèle possible, " + nb(PARALLELE_SANS_MAXIMUM) + " appareils au plus retenus faute de maximum indiqué).";
  return court ? " : vérifiez que ce modèle accepte la mise en parallèle."
               : " : vérifiez que ce modèle accepte la mise en parallèle (non indiqué sur la fiche).";
}

// Step 11: the imposed model.
void modeleImpose(const Contexte& c, Proposition& p, const Json& o, double pac) {
  p.onduleur = &o;
  // Counts units by both power and peak, at least 1. max(1.0, …) guards zero or missing ratings.
  // For example, pac 7500 with 5000 W units and peak 9000 with 10000 W unit peaks gives max(1, 2,
  // 1) = 2.
  p.nOnd = std::max({1, plafond(pac / std::max(1.0, num(o, "pac"))),
                     plafond(c.d.B.pic / std::max(1.0, num(o, "pic", num(o, "pac"))))});
  if (champ(o, "ubat").is_number()) p.ubat = num(o, "ubat");
  if (p.nOnd > 1)
    p.notes.push_back(nb(p.nOnd) + " × " + nomComplet(o) + " en parallèle pour " + kw(pac) + " kW à fournir" +
                      finParallele(o, p.nOnd, false));
}

// Step 12: identical units in parallel.
bool enParallele(const Contexte& c, Proposition& p, const std::vector<std::string>& genres, double pac) {
  const double ubat = nombre(p.ubat, 48);
  struct Cas {
    const Json* o;
    int n;
    int phaseKo, fiab, genre, pas;
    double total;
  };
  std::vector<Cas> cas;
  for (const Json& o : c.liste("ONDULEURS")) {
    const std::string k = txt(o, "kind");
    const bool reseau = k == "reseau";
    if (aLeDrapeau(o, "manuel") || champ(o, "toutEnUn").is_string() || exclu(c, o)) continue;
    if (rangGenre(genres, k) == 99 || !(reseau || (paralleleChiffre(o) && maxParallele(o) > 1))) continue;
    // Uses the same voltage rule as `candidats`: grid or pump kinds, or a numeric voltage equal to
    // the bank's with a buildable bank.
    if (!(reseau || k == "pompe" || (ubatEgale(o, ubat) && prendUnBancBasseTension(o)))) continue;
    if (!c.sansMarque && !mqOk(txt(o, "fab"), c.prefOnd)) continue;
    const double u = num(o, "pac");
    if (u <= 0) continue;
    // Units are needed for both continuous power and peak. The peak rating defaults to the unit's
    // pac.
    const int n = std::max(plafond(pac / u), plafond(c.d.B.pic / std::max(1.0, num(o, "pic", u))));
    if (n > (reseau ? 40 : maxParallele(o))) continue;
    // "pas" buckets the mismatch in 5 % steps of the need. For example, pac 10000 W with 3700 W
    // units gives n = 3 and a total of 11100 W; 1100/10000 = 0.11, and 0.11/0.05 floors to 2.
    cas.push_back({&o, n, num(o, "ph", 1) == c.phases ? 0 : 1, fiable(o), rangGenre(genres, k),
                   static_cast<int>(std::floor(std::abs(n * u - pac) / pac / 0.05)), n * u});
  }
  if (cas.empty()) return false;
  // Ordering keys: matching phase count first, then fiable, kind rank, mismatch bucket, fewer
  // units, and smallest total.
  std::stable_sort(cas.begin(), cas.end(), [](const Cas& a, const Cas& b) {
    if (a.phaseKo != b.phaseKo) return a.phaseKo < b.phaseKo;
    if (a.fiab != b.fiab) return a.fiab < b.fiab;
    if (a.genre != b.genre) return a.genre < b.genre;
    if (a.pas != b.pas) return a.pas < b.pas;
    if (a.n != b.n) return a.n < b.n;
    return a.total < b.total;
  });
  p.onduleur = cas.front().o;
  p.nOnd = cas.front().n;
  p.notes.push_back(nb(p.nOnd) + " onduleurs " + nomComplet(*p.onduleur) + " en parallèle (" + kw(cas.front().total) +
                    " kW au total) : aucun modèle de la bibliothèque n'est assez puissant seul.");
  return true;
}

// Any verified high-voltage battery of the same maker counts.
bool fabricantAUneBatterieHT(const Contexte& c, const std::string& fab) {
  for (const Json& b : c.liste("BATTERIES"))
    if (verifie(b) && aLeDrapeau(b, "hv") && txt(b, "fab") == fab) return true;
  return false;
}

// Step 14: high-voltage hybrid inverters.
bool hauteTension(const Contexte& c, Proposition& p, double pac) {
  // Three phases are assumed when none were given.
  const int phases = c.phasesDonnees ? c.phases : 3;
  const Json* best = nullptr;
  int bestN = 0, bestMarque = 2;
  double bestTotal = INF;
  for (const Json& o : c.liste("ONDULEURS")) {
    if (txt(o, "kind") != "hybride" || !aLeDrapeau(o, "hv") || !verifie(o) || exclu(c, o)) continue;
    if (num(o, "ph", 1) != phases || !fabricantAUneBatterieHT(c, txt(o, "fab")) || num(o, "pac") <= 0) continue;
    const int n = std::max(1, plafond(pac / num(o, "pac")));
    // A numeric or boolean parallel declaration allows maxParallele units. Otherwise only a single
    // unit fits.
    if (n > (paralleleChiffre(o) || champ(o, "parallele").is_boolean() ? maxParallele(o) : 1)) continue;
    const int marque = mqOk(txt(o, "fab"), c.prefOnd) ? 0 : 1;
    const double total = n * num(o, "pac");
    // bestMarque starts at 2, so the first fitting inverter always wins at first. After that an
    // accepted brand beats any other, and within a brand the smallest total power wins.
    if (marque < bestMarque || (marque == bestMarque && total < bestTotal)) {
      best = &o;
      bestN = n;
      bestMarque = marque;
      bestTotal = total;
    }
  }
  if (!best) return false;
  p.onduleur = best;
  p.nOnd = bestN;
  p.hv = true;
  p.ubat = "HV";
  p.notes.push_back("Puissance de " + kw(pac) + " kW : système haute tension " + nb(bestN) + " × " + nomComplet(*best) +
                    " avec armoires de batteries haute tension (aucune solution 48 V adaptée).");
  return true;
}

std::string motGenre(const std::string& k) {
  if (k == "hybride") return "hybride";
  if (k == "autonome") return "autonome";
  if (k == "chargeur") return "onduleur-chargeur";
  if (k == "reseau") return "réseau";
  // Any other kind, "pompe" included, reads "de pompage".
  return "de pompage";
}

// Step 15: notes on the inverter found.
void notesOnduleur(const Contexte& c, Proposition& p, double pac, bool impose) {
  const Json& o = *p.onduleur;
  const std::string k = txt(o, "kind");
  // The phase note and the brand note are skipped for an imposed model.
  if (!impose && num(o, "ph", 1) != c.phases)
    p.notes.push_back(std::string("Aucun onduleur ") + (k == "reseau" ? "réseau " : "") +
                      (c.phases == 3 ? "triphasé" : "monophasé") + " vérifié assez adapté dans la bibliothèque : " +
                      nomComplet(o) + " (" + (num(o, "ph", 1) == 3 ? "triphasé" : "monophasé") +
                      ") proposé. Ajoutez la fiche du modèle voulu (Mon catalogue) ou changez le nombre de phases (onglet Matériel).");
  if (!impose && !mqOk(txt(o, "fab"), c.prefOnd))
    p.notes.push_back(joindre(c.prefOnd, " / ") + " : pas d'onduleur " + motGenre(k) +
                      " vérifié de cette marque pour ce système (" + kw(pac) + " kW" +
                      (p.ubat.is_number() ? ", " + nf0(nombre(p.ubat, 48)) + " V" : std::string()) +
                      ") dans la bibliothèque ; proposé : " + nomComplet(o) +
                      " (produit similaire vérifié ; vous gardez le choix). Ajoutez les fiches de cette marque avec Mon catalogue si elle a ce produit.");
  // For non-grid kinds, the bank voltage follows the inverter's numeric voltage, and notes written
  // above use the earlier value.
  if (k != "reseau" && champ(o, "ubat").is_number()) p.ubat = num(o, "ubat");
}

bool sansMppt(const Json& o) {
  // A charger, or an inverter listing fewer than two MPPT entries or none at all, needs
  // regulators.
  return txt(o, "kind") == "chargeur" || !champ(o, "mppt").is_array() || champ(o, "mppt").size() < 2;
}

// Step 17: charge regulators for an inverter-charger without MPPT.
void regulateurs(const Contexte& c, Proposition& p) {
  if (!p.panneau) return;
  const double ubat = nombre(p.ubat, 48);
  // Current in amperes is array watts over bank volts. For example, 20 × 450 W at 48 V gives 187.5
  // A.
  const double courant = p.nPan * num(*p.panneau, "p") / ubat;
  const Json* petit = nullptr;
  const Json* grand = nullptr;
  for (const Json& r : c.liste("REGULATEURS")) {
    if (aLeDrapeau(r, "pwm")) continue;
    const Json& tensions = champ(r, "ubat");
    if (!tensions.is_array() ||
        std::none_of(tensions.begin(), tensions.end(), [&](const Json& u) { return nombre(u, 0) == ubat; }))
      continue;
    // Keeps the smallest non-PWM regulator of the bank voltage that covers the current. `grand`
    // tracks the largest as a fallback.
    if (num(r, "ich") >= courant && (!petit || num(r, "ich") < num(*petit, "ich"))) petit = &r;
    if (!grand || num(r, "ich") > num(*grand, "ich")) grand = &r;
  }
  p.regulateur = petit ? petit : grand;
  // With the fallback, units share the current. For example, 187.5 A on a 100 A regulator gives 2.
  if (p.regulateur) p.nReg = std::max(1, plafond(courant / std::max(1.0, num(*p.regulateur, "ich"))));
}

std::string kwh(double wh) { return nf0(wh / 1000); }

// Step 18: high-voltage cabinets of the inverter's maker.
void stockageHT(const Contexte& c, Proposition& p) {
  const Besoins& b = c.d.B;
  // Hybrid systems size on the larger of the night need and half the day need; other systems size
  // on the day need. The result is multiplied by the autonomy, at least 0.5 and 1 by default, then
  // divided by 0.9 and 0.93.
  double eh = (c.id == "hybride" ? std::max(b.Enuit, 0.5 * b.Ejour) : b.Ejour) *
              std::max(0.5, num(c.d.projet, "autonomie", 1)) / 0.9 / 0.93;
  if (const std::optional<double> t = cdcVal(c.d.projet, CDC_STOCKAGE); t && *t * 1000 > eh) {
    eh = *t * 1000;
    p.notes.push_back("Stockage porté à " + nf0(*t) + " kWh (cahier des charges).");
  }
  const Json& o = *p.onduleur;
  const double uMin = nombre(element(champ(o, "ubatPlage"), 0), 0), uMax = nombre(element(champ(o, "ubatPlage"), 1), INF);
  const int nBat = std::max(1, static_cast<int>(num(o, "nBat", 1)));
  // The cabinet count is capped by the battery inputs of all inverters.
  const int maxi = p.nOnd * nBat;
  const Json* best = nullptr;
  int bestN = 0;
  double bestE = INF;
  const Json* repli = nullptr;
  for (const Json& x : c.liste("BATTERIES")) {
    if (!verifie(x) || !aLeDrapeau(x, "hv") || txt(x, "fab") != txt(o, "fab") || num(x, "kwh") <= 0) continue;
    // A cabinet's voltage must fit the inverter's window with the 0.9 and 1.13 factors. A missing
    // window accepts any voltage.
    if (num(x, "u") * 0.9 < uMin || num(x, "u") * 1.13 > uMax) continue;
    if (!repli || num(x, "kwh") > num(*repli, "kwh")) repli = &x;
    const double utile = num(x, "kwh") * 1000 * dodBatterie(x) * 1.11;
    int n = std::max(1, plafond(eh / utile));
    const int multiple = plafond(static_cast<double>(n) / p.nOnd) * p.nOnd;
    // Rounds the count up to a multiple of the inverter count when the multiple still fits. For
    // example, with 2 inverters, 3 inputs each and n = 3, the cap is 6 and the multiple 4 is
    // taken.
    if (multiple <= maxi) n = multiple;
    if (n > maxi) continue;
    if (n * num(x, "kwh") < bestE) {
      bestE = n * num(x, "kwh");
      best = &x;
      bestN = n;
    }
  }
  // When every count exceeds the cap, the largest voltage-compatible cabinet is used at the cap,
  // and the note below reports the shortfall.
  if (!best && repli) {
    best = repli;
    bestN = maxi;
  }
  if (!best) return;
  p.batterie = best;
  p.nbS = 1;
  p.nbP = bestN;
  p.Ebat = bestN * num(*best, "kwh") * 1000;
  if (p.Ebat < 0.95 * eh)
    p.notes.push_back("Stockage limité à " + nb(bestN) + " armoire(s) (" + nb(nBat) +
                      " entrée(s) batterie par onduleur) : ajoutez un onduleur ou réduisez l'autonomie.");
}

bool batterieBasseTension(const Json& x, double ubat) {
  // The bank's nominal voltage must be within 4 V. For example, ubat 48 gives 51.2 V and accepts
  // 47.2 to 55.2 V.
  return txt(x, "chimie") == "LFP" && !champ(x, "integree").is_string() && !aLeDrapeau(x, "pourESS") &&
         !aLeDrapeau(x, "armoire") && std::abs(num(x, "u") - tensionNominaleBanc(ubat)) <= 4;
}

// pickBat: an LFP battery of the bank voltage.
const Json* choisirBatterie(const Contexte& c, double ubat, bool& horsMarque) {
  Liste l;
  for (const Json& x : c.liste("BATTERIES"))
    if (batterieBasseTension(x, ubat)) l.push_back(&x);
  horsMarque = false;
  // With no compatible battery, the library's element 0 is returned even though it fails the
  // voltage rule, and horsMarque stays false.
  if (l.empty()) return element(c.liste("BATTERIES"), 0).is_object() ? &element(c.liste("BATTERIES"), 0) : nullptr;
  Liste choix;
  if (!c.prefBat.empty()) {
    for (const Json* x : l)
      if (mqOk(txt(*x, "fab"), c.prefBat)) choix.push_back(x);
    std::stable_sort(choix.begin(), choix.end(), [](const Json* a, const Json* b) { return fiable(*a) < fiable(*b); });
    // horsMarque is true only when preferences exist and no compatible battery matches them.
    horsMarque = choix.empty();
  }
  if (choix.empty())
    for (const Json* x : l)
      if (verifie(*x)) choix.push_back(x);
  if (choix.empty()) choix = l;
  // dispo::trier decides between the candidates. Its first id is looked up in `choix`, with
  // `choix.front()` as a fallback when the id is absent.
  const Json trie = dispo::trier(listeJson(choix), dispo::Contexte{});
  const std::string id(texte(champ(element(trie, 0), "id")));
  for (const Json* x : choix)
    if (txt(*x, "id") == id) return x;
  return choix.front();
}

struct Banc {
  int nS = 1, nP = 1;
  double energie = 0;  // [Wh] nominal to install
};

Banc bancPour(const Contexte& c, const Json& bat, double ubat) {
  const DodEta de = dodEta(c.d.projet, bat);
  const Demande dem = demande(c.d.projet, c.d.B);
  Banc b;
  // The nominal energy covers the demand after depth of discharge and efficiency, and is raised to
  // the specified storage when that is larger.
  b.energie = dem.Edem / (de.dod * de.eta);
  if (const std::optional<double> t = cdcVal(c.d.projet, CDC_STOCKAGE); t && *t * 1000 > b.energie) b.energie = *t * 1000;
  // The series count rounds bank voltage over battery voltage; the parallel count rounds up. For
  // example, a 51.2 V, 5 kWh battery at ubat 48 gives nS = round(0.9375) = 1. With 12000 Wh, nP =
  // ceil(2.4) = 3.
  b.nS = std::max(1, static_cast<int>(js::round(ubat / std::max(1.0, num(bat, "u")))));
  b.nP = std::max(1, plafond(b.energie / (std::max(1e-9, num(bat, "kwh")) * 1000 * b.nS)));
  return b;
}

// Step 19: the low-voltage bank.
void stockageBT(const Contexte& c, Proposition& p) {
  const double ubat = nombre(p.ubat, 48);
  const Json& m = c.materiel();
  const Json* choisi = trouver(c.d.tsdata, texte(champ(m, "batterie")));
  const Json* bat = choisi;
  bool horsMarque = false;
  if (c.cBat == Choix::Auto) {
    // In automatic mode, the imposed battery is replaced when it is missing, integrated, made for
    // ESS, off the bank voltage, or outside the preferred brands.
    const bool aRevoir = !choisi || champ(*choisi, "integree").is_string() || aLeDrapeau(*choisi, "pourESS") ||
                         !batterieBasseTension(*choisi, ubat) ||
                         (!c.prefBat.empty() && !mqOk(txt(*choisi, "fab"), c.prefBat));
    if (aRevoir) bat = choisirBatterie(c, ubat, horsMarque);
  }
  // In manual mode with no imposed battery, no storage is set.
  if (!bat) return;
  if (horsMarque)
    p.notes.push_back(joindre(c.prefBat, " / ") + " : aucune batterie vérifiée compatible (" + nf0(ubat) +
                      " V) dans la bibliothèque ; proposé : " + nomComplet(*bat) +
                      " (produit similaire vérifié ; vous gardez le choix, onglet Matériel). Ajoutez les fiches de cette marque avec Mon catalogue si elle a ce produit.");
  Banc banc = bancPour(c, *bat, ubat);
  // Above 8 in parallel, automatic mode looks for another battery. A lower fiable value wins
  // outright; equal fiable needs fewer units in total.
  if (banc.nP > 8 && c.cBat == Choix::Auto) {
    for (const Json& x : c.liste("BATTERIES")) {
      if (!batterieBasseTension(x, ubat) || &x == bat || num(x, "kwh") <= 0) continue;
      if (!(c.prefBat.empty() ? verifie(x) : mqOk(txt(x, "fab"), c.prefBat))) continue;
      const Banc autre = bancPour(c, x, ubat);
      if (fiable(x) < fiable(*bat) || (fiable(x) == fiable(*bat) && autre.nS * autre.nP < banc.nS * banc.nP)) {
        bat = &x;
        banc = autre;
      }
    }
  }
  p.batterie = bat;
  p.nbS = banc.nS;
  p.nbP = banc.nP;
  p.Ebat = banc.energie;
}

bool armoireAvecPcs(const Json& x) { return aLeDrapeau(x, "armoire") && champ(x, "pcs").is_object(); }

// The AC-coupled proposal: grid PV inverters and storage cabinets with their own converter.
bool couplageAC(const Contexte& c, Proposition& p) {
  const Json& m = c.materiel();
  const int phases = c.phasesDonnees ? c.phases : 3;
  const double ratio = num(m, "ratioDCAC", 1.3);
  const std::optional<double> cdcOnd = cdcVal(c.d.projet, CDC_ONDULEUR);
  // The AC target comes from the specification in kW, or else from array power over the DC/AC
  // ratio (1.3 by default). For example, 13 kWc gives 10000 W.
  const double cible = cdcOnd ? *cdcOnd * 1000 : p.kwc * 1000 / ratio;
  if (!p.panneau) return false;
  struct Cas {
    const Json* o;
    int n;
    double ecart;
  };
  std::vector<Cas> ond;
  const auto remplir = [&](bool marque) {
    for (const Json& o : c.liste("ONDULEURS")) {
      if (txt(o, "kind") != "reseau" || !verifie(o) || num(o, "ph", 1) != phases || num(o, "pac") <= 0) continue;
      if (marque && !mqOk(txt(o, "fab"), c.prefOnd)) continue;
      const double cap = capacitePV(o, *p.panneau, 1, true);
      // Counts units by target power and by PV capacity, at least 1. The −0.02 keeps a target
      // barely above a multiple of pac from adding a unit.
      const int n = std::max({1, static_cast<int>(std::ceil(cible / num(o, "pac") - 0.02)), plafond(p.kwc * 1000 / cap)});
      ond.push_back({&o, n, (n * num(o, "pac") - cible) / cible});
    }
  };
  // Preferred brands are tried first; all brands are used only when none of them fits.
  remplir(!c.prefOnd.empty());
  if (ond.empty() && !c.prefOnd.empty()) remplir(false);
  Liste armoires;
  for (const Json& x : c.liste("BATTERIES"))
    if (verifie(x) && armoireAvecPcs(x) && (c.prefBat.empty() || mqOk(txt(x, "fab"), c.prefBat))) armoires.push_back(&x);
  if (armoires.empty())
    for (const Json& x : c.liste("BATTERIES"))
      if (verifie(x) && armoireAvecPcs(x)) armoires.push_back(&x);
  if (ond.empty() || armoires.empty()) {
    p.notes.push_back("Couplage AC : pas d'onduleur photovoltaïque ou d'armoire de stockage vérifiés pour " +
                      (c.prefOnd.empty() ? std::string("ces critères") : joindre(c.prefOnd, " / ")) +
                      " ; dimensionnement en couplage DC.");
    return false;
  }
  // An undershoot beyond 2 % sorts last. Otherwise a clearly smaller absolute mismatch wins, and
  // mismatches within 0.02 go to fewer units.
  std::stable_sort(ond.begin(), ond.end(), [](const Cas& a, const Cas& b) {
    const int pa = a.ecart < -0.02 ? 1 : 0, pb = b.ecart < -0.02 ? 1 : 0;
    if (pa != pb) return pa < pb;
    if (std::abs(a.ecart - b.ecart) > 0.02) return std::abs(a.ecart) < std::abs(b.ecart);
    return a.n < b.n;
  });
  // `choixReseau` runs on a copy, and success replaces the whole proposal, notes included. On
  // failure the best-sorted inverter is used.
  Proposition essai = p;
  essai.onduleur = ond.front().o;
  essai.nOnd = ond.front().n;
  std::vector<Json> listes = listesReseau(c);
  if (choixReseau(c, essai, listes, cible / 1000)) {
    p = essai;
  } else {
    p.onduleur = ond.front().o;
    p.nOnd = ond.front().n;
  }
  const std::optional<double> cdcPcs = cdcVal(c.d.projet, CDC_PCS);
  // PCS power is the specified value times 900, or simultaneous power times 1.1.
  const double pcs = cdcPcs ? *cdcPcs * 900 : c.d.B.Psimult * 1.1;
  const std::optional<double> cdcSto = cdcVal(c.d.projet, CDC_STOCKAGE);
  const Json* best = nullptr;
  int bestN = 0;
  double bestE = INF;
  for (const Json* x : armoires) {
    const DodEta de = dodEta(c.d.projet, *x);
    const double nominal = cdcSto ? *cdcSto * 1000 : demande(c.d.projet, c.d.B).Edem / (de.dod * de.eta);
    const double e = num(*x, "kwh") * 1000;
    // The cabinet count covers both energy and PCS power. The 0.01 tolerance avoids an extra
    // cabinet for a hair of energy. The count with the least total energy wins.
    const int n = std::max({1, static_cast<int>(std::ceil(nominal / e - 0.01)),
                            plafond(pcs / std::max(1.0, num(champ(*x, "pcs"), "pac")))});
    if (n * e < bestE) {
      bestE = n * e;
      best = x;
      bestN = n;
    }
  }
  p.batterie = best;
  p.nbS = 1;
  p.nbP = bestN;
  // AC coupling drops regulators and the high-voltage flag. The bank voltage becomes "AC", and
  // Ebat is the installed cabinet energy.
  p.ubat = "AC";
  p.couplage = "ac";
  p.Ebat = bestE;
  p.regulateur = nullptr;
  p.nReg = 0;
  p.hv = false;
  const double kwac = p.nOnd * num(*p.onduleur, "pac") / 1000;
  p.notes.push_back("Couplage AC : " + nb(p.nOnd) + " × " + nomComplet(*p.onduleur) + " (" + nf0(kwac) + " kW AC pour " +
                    nf0(p.kwc) + " kWc, rapport DC/AC " + nfx(p.kwc / kwac, 2) + ") et " + nb(bestN) + " armoire(s) " +
                    nomComplet(*best) + " = " + kwh(bestE) + " kWh, PCS " +
                    kw(bestN * num(champ(*best, "pcs"), "pac")) + " kW.");
  if (cdcSto && *cdcSto * 1000 > bestE) p.notes.push_back("Stockage demandé " + nf0(*cdcSto) + " kWh : ajoutez une armoire.");
  return true;
}

// Steps 1–4: array power and panels.
void champPV(const Contexte& c, Proposition& p) {
  p.kwc = kwcCible(c.systeme, c.d.projet, c.d.B, c.d.H);
  choisirPanneau(c, p);
  // An imposed array replaces the target outright. The specified peak only ever raises it.
  const double impose = num(c.d.projet, "kwcImpose");
  if (impose > 0) {
    p.kwc = impose;
    p.notes.push_back("Champ PV fixé à " + nf0(impose) + " kWc (valeur imposée).");
  } else if (const std::optional<double> t = cdcVal(c.d.projet, CDC_CRETE); t && *t > p.kwc) {
    p.kwc = *t;
    p.notes.push_back("Puissance crête portée à " + nf0(*t) + " kWc (cahier des charges).");
  }
  // The panel count uses the final array power, while the panel was chosen on the computed target.
  p.nPan = panneauxPour(p.kwc, p.panneau);
}

// Declared ahead because `onduleurs` reruns the whole proposal without brand preferences, and
// `tropDeChaines` reruns it after an exclusion.
Proposition proposer0(Contexte& c);

// Steps 6–17: the inverter.
void onduleurs(Contexte& c, Proposition& p) {
  // Needed power starts at simultaneous power × 1.25 and is raised, never lowered, by the
  // specification.
  double pac = c.d.B.Psimult * 1.25;
  const std::optional<double> cdcOnd = cdcVal(c.d.projet, CDC_ONDULEUR);
  if (cdcOnd && *cdcOnd * 1000 > pac) {
    pac = *cdcOnd * 1000;
    p.notes.push_back("Puissance des onduleurs d'au moins " + nf0(*cdcOnd) + " kW (cahier des charges).");
  }
  // The bank voltage is fixed from the power before derating.
  p.ubat = aLeDrapeau(c.systeme, "dc48") ? 48 : tensionBatterie(pac);
  p.tLocal = num(c.d.projet, "tLocal", 30);
  p.kTemp = derate(p.tLocal);
  if (p.kTemp < 1) {
    // Derating raises the needed power. For example, 8000 W at kTemp 0.8 gives 10000 W.
    pac /= p.kTemp;
    p.notes.push_back("Local technique à " + nf0(p.tLocal) + " °C : un onduleur ne fournit que " +
                      js::nombreEnTexte(js::round(100 * p.kTemp)) +
                      " % de sa puissance ; onduleur choisi en conséquence (ventilez le local pour gagner de la puissance).");
  }
  const std::vector<std::string> genres = genresPour(c);
  const bool grille = reseauSeul(genres) && p.kwc > 0;
  // Grid-only systems with an array size on array power over 1.2 instead, replacing the derated
  // and specified values.
  if (grille) pac = p.kwc * 1000 / 1.2;

  const Json* impose = trouver(c.d.tsdata, texte(champ(c.materiel(), "onduleur")));
  bool regle = false;
  if (grille) {
    // A non-automatic imposed model becomes the only list, so `choixReseau` can only count units
    // of it.
    std::vector<Json> listes =
        c.cOnd != Choix::Auto && impose ? std::vector<Json>{Json::array({*impose})} : listesReseau(c);
    const double cible = cdcOnd ? *cdcOnd : p.kwc / 1.2;
    regle = choixReseau(c, p, listes, cible);
    if (regle && impose && c.cOnd != Choix::Auto) p.onduleur = impose;
    if (regle) {
      const double ratio = p.kwc / (p.nOnd * num(*p.onduleur, "pac") / 1000);
      // A DC/AC ratio below 0.7 is flagged. For example, 3 kWc on one 5 kW inverter gives 0.6.
      if (ratio < 0.7) {
        p.dcacBas = true;
        p.notes.push_back("Rapport DC/AC de " + nfx(ratio, 2) +
                          " seulement : la bibliothèque vérifiée ne contient pas d'onduleur réseau plus petit que " +
                          kw(num(*p.onduleur, "pac")) + " kW (" + (c.phases == 3 ? "triphasé" : "monophasé") +
                          "). Ajoutez la fiche de l'onduleur adapté (Mon catalogue) ou agrandissez le champ.");
      }
    }
  }
  // Runs when the grid choice failed or was not tried and a model is imposed.
  if (!regle && impose && c.cOnd != Choix::Auto) {
    modeleImpose(c, p, *impose, pac);
    regle = true;
  }
  bool trouve = regle;
  // Each search is tried only when the earlier ones found nothing: a single candidate, then
  // parallel units, then a rerun without brands, then high voltage.
  if (!trouve) {
    const Liste l = candidats(c, p, genres, pac);
    if (!l.empty()) {
      p.onduleur = l.front();
      p.nOnd = 1;
      trouve = true;
    }
  }
  if (!trouve) trouve = enParallele(c, p, genres, pac);
  if (!trouve && !c.prefOnd.empty() && !c.sansMarque) {
    // The rerun starts from scratch on a copy of the context. Its result replaces p entirely,
    // dropping the notes p had gathered.
    Contexte sans = c;
    sans.sansMarque = true;
    Proposition autre = proposer0(sans);
    if (autre.onduleur) {
      autre.notes.push_back(joindre(c.prefOnd, " / ") + " : aucun onduleur vérifié assez puissant (ou pouvant être mis en parallèle) pour " +
                            kw(pac) + " kW ; proposé : " + nb(autre.nOnd) + " × " + nomComplet(*autre.onduleur) +
                            " (marque éprouvée, vous gardez le choix final).");
      p = std::move(autre);
      return;
    }
  }
  if (!trouve && c.stockage) trouve = hauteTension(c, p, pac);
  if (!trouve) {
    if (cdcOnd && c.couplage != "ac")
      p.notes.push_back("Le couplage DC ne peut pas atteindre " + nf0(*cdcOnd) +
                        " kW : passez en couplage AC triphasé (onglet Matériel → Architecture du stockage → Couplage AC, et 3 phases).");
    // No inverter found: p.onduleur stays null, and `proposer0` returns without storage.
    return;
  }
  const bool imposeModele = impose && c.cOnd != Choix::Auto && p.onduleur == impose;
  if (!p.hv) notesOnduleur(c, p, pac, imposeModele);
  // An imposed high-voltage battery input gets high-voltage cabinets, never a low-voltage bank.
  if (c.stockage && !p.hv && entreeHauteTension(*p.onduleur)) {
    p.hv = true;
    p.ubat = "HV";
  }
  if (cdcOnd && c.couplage != "ac") {
    const double offre = p.nOnd * num(*p.onduleur, "pac") / 1000;
    // Tolerance: the offered kW plus 0.5 must reach 98 % of the specified power.
    if (offre + 0.5 < *cdcOnd * 0.98)
      p.notes.push_back("Le couplage DC ne peut pas atteindre " + nf0(*cdcOnd) + " kW (maximum trouvé : " + nf0(offre) +
                        " kW) : passez en couplage AC triphasé (onglet Matériel → Architecture du stockage → Couplage AC, et 3 phases).");
  }
  const Json& o = *p.onduleur;
  if (!grille && txt(o, "kind") != "chargeur" && p.panneau && p.kwc > 0) {
    const double cap = capacitePV(o, *p.panneau, 1.05, false);
    // Adds units when the array exceeds the PV capacity of the inverters. For example, 12 kWc with
    // 6000 W capacity per unit needs 2.
    const int nPV = plafond(p.kwc * 1000 / cap);
    if (nPV > p.nOnd) {
      p.notes.push_back(nb(nPV) + " onduleurs " + nomComplet(o) + " au lieu de " + nb(p.nOnd) + " pour brancher les " +
                        nf0(p.kwc) + " kWc de panneaux (" + nf0(num(o, "ppv") / 1000) + " kWc PV maxi par onduleur)" +
                        finParallele(o, nPV, true));
      p.nOnd = nPV;
    }
  }
  // Regulators are sized only when the inverter lacks MPPT inputs and there are panels.
  if (sansMppt(o) && p.nPan > 0) regulateurs(c, p);
}

// Step 15, storage brands with cabinets while coupling is DC.
void noteArmoires(const Contexte& c, Proposition& p) {
  // Names each preferred brand with at least one cabinet-with-PCS record, verified or not.
  if (c.couplage == "ac" || c.prefBat.empty()) return;
  std::vector<std::string> avec;
  for (const std::string& b : c.prefBat)
    for (const Json& x : c.liste("BATTERIES"))
      if (armoireAvecPcs(x) && mqOk(txt(x, "fab"), {b})) {
        avec.push_back(b);
        break;
      }
  if (!avec.empty())
    p.notes.push_back(joindre(avec, " / ") +
                      " propose des armoires de stockage avec PCS : pour les utiliser, choisissez « Couplage AC » dans Architecture du stockage (onglet Matériel).");
}

Proposition proposer0(Contexte& c) {
  Proposition p;
  champPV(c, p);
  // AC coupling is tried first when requested. On failure its notes carry over to the DC proposal.
  if (c.stockage && c.couplage == "ac") {
    Proposition ac = p;
    if (couplageAC(c, ac)) return ac;
    p.notes = ac.notes;
  }
  onduleurs(c, p);
  // Storage is skipped when no inverter was found or when an AC proposal was adopted.
  if (!p.onduleur || p.couplage == "ac") return p;
  if (c.stockage) {
    noteArmoires(c, p);
    if (p.hv) stockageHT(c, p);
    else stockageBT(c, p);
  }
  // Step 20: automatic AC coupling.
  const bool reseau = txt(*p.onduleur, "kind") == "reseau";
  // A battery's parallel limit defaults to 10 and is at least 1.
  const bool tropEnParallele = p.batterie && p.nbP > std::max(1, static_cast<int>(num(*p.batterie, "parallele", 10)));
  // Automatic AC coupling needs storage, a battery choice that is not manual, coupling not forced
  // to DC, and either too many batteries in parallel or a grid inverter.
  if (c.stockage && c.cBat != Choix::Manuel && c.couplage != "dc" && (tropEnParallele || reseau)) {
    bool armoire = false;
    for (const Json& x : c.liste("BATTERIES")) armoire = armoire || (verifie(x) && armoireAvecPcs(x));
    if (armoire) {
      Proposition ac = p;
      ac.notes.clear();
      const std::string avant = c.couplage;
      // The coupling is switched only for the duration of the call and restored, so later passes
      // see the user's setting.
      c.couplage = "ac";
      const bool ok = couplageAC(c, ac);
      c.couplage = avant;
      // Too many small batteries is no reason to install a storage cabinet several times the need: the
      // low-voltage bank stays, with a note.
      const bool demesure = !reseau && ac.Ebat > 2 * std::max(p.Ebat, 1.0);
      if (ok && demesure) {
        p.notes.push_back("Stockage de " + kwh(p.Ebat) + " kWh : " + nb(p.nbP) + " batteries en parallèle, au-delà des " +
                          nb(static_cast<int>(num(*p.batterie, "parallele", 10))) + " permises, mais la plus petite armoire de stockage (" +
                          kwh(ac.Ebat) + " kWh) dépasse de loin le besoin : choisissez une batterie plus grosse (onglet Matériel).");
        return p;
      }
      if (ok) {
        const std::string raison = tropEnParallele
                                       ? "Stockage de " + kwh(p.Ebat) + " kWh : trop de batteries basse tension en parallèle (" + nb(p.nbP) + ")."
                                       : std::string("Onduleur réseau sans entrée batterie.");
        ac.notes.insert(ac.notes.begin(),
                        raison + " Couplage AC retenu automatiquement : onduleurs PV réseau + armoires de stockage (BESS) avec convertisseur, raccordées au TGBT. (Modifiable : onglet Matériel, « Couplage des batteries ».)");
        // The AC proposal starts from cleared notes, so only the reason and its own notes remain.
        ac.couplageAuto = true;
        return ac;
      }
    }
  }
  return p;
}

Equipement equipementDe(const Proposition& p) {
  Equipement e;
  e.panneau = p.panneau;
  e.onduleur = p.onduleur;
  // Counts are floored to 1, and the bank voltage is 48 when p.ubat is not numeric.
  e.nOnd = std::max(1, p.nOnd);
  e.regulateur = p.regulateur;
  e.nReg = std::max(1, p.nReg);
  e.ubat = nombre(p.ubat, 48);
  return e;
}

// Verified panels, by decreasing power, tried when the panel does not suit the inverter's inputs.
bool changerPanneau(const Contexte& c, Proposition& p, std::vector<const Json*>& essayes) {
  // Without imppt on the inverter, any panel current passes.
  const double imppt = num(*p.onduleur, "imppt", INF);
  Liste l;
  for (const Json& x : c.liste("PANNEAUX"))
    if (verifie(x) && num(x, "imp") * 1.02 <= imppt && num(x, "p") > 0 &&
        std::find(essayes.begin(), essayes.end(), &x) == essayes.end())
      l.push_back(&x);
  std::stable_sort(l.begin(), l.end(), [](const Json* a, const Json* b) { return num(*a, "p") > num(*b, "p"); });
  for (const Json* x : l) {
    // Every panel tried goes into `essayes` even when it fails, so later calls never try it again.
    essayes.push_back(x);
    Proposition essai = p;
    essai.panneau = x;
    essai.nPan = panneauxPour(p.kwc, x);
    const ResultatChaines r = chaines(c.d.projet, equipementDe(essai), essai.nPan);
    // A panel is accepted when `chaines` reports neither an error about no string per MPPT input
    // nor one about no string length.
    if (r.premiere({CodeChaines::AucuneChaineParMppt, CodeChaines::AucuneLongueur})) continue;
    p.notes.push_back("Panneau " + txt(*p.panneau, "mod") + " remplacé par " + nomComplet(*x) +
                      " : courant ou tension trop élevé pour les entrées de " + txt(*p.onduleur, "mod") + ".");
    p.panneau = x;
    p.nPan = essai.nPan;
    return true;
  }
  return false;
}

// Reaction to "too many strings" (step 1 of the loop); false stops the loop.
bool tropDeChaines(Contexte& c, Proposition& p, const ResultatChaines& r, int& exclusions, bool& limite,
                   Proposition& remplacement, bool& remplacer) {
  const Json& o = *p.onduleur;
  // Scales the inverter count by strings requested over strings available, with at least one more
  // unit. For example, 2 inverters, 9 strings requested and 6 inputs give ceil(3) = 3.
  const int n1 = std::max(p.nOnd + 1, plafond(static_cast<double>(p.nOnd) * r.chainesDemandees / std::max(1, r.chainesMax)));
  const int k = maxParallele(o);
  if (txt(o, "kind") != "reseau" && k < n1) {
    // Up to six exclusions, each followed by a full new proposal that replaces p. The loop goes on
    // only if that proposal has an inverter and is not AC-coupled.
    if (c.cOnd == Choix::Auto && exclusions < 6) {
      ++exclusions;
      c.exclus.push_back(txt(o, "id"));
      Proposition autre = proposer0(c);
      autre.notes.push_back(nomComplet(o) + " écarté : " + nb(n1) + " appareils seraient nécessaires pour brancher le champ (" +
                            nb(k) + " en parallèle au plus).");
      p = std::move(autre);
      return p.onduleur != nullptr && p.couplage != "ac";
    }
    if (c.cOnd == Choix::Auto && c.cBat == Choix::Auto && c.couplage != "dc" && c.id != "autonome" && c.id != "pompage") {
      Proposition ac = p;
      ac.notes.clear();
      c.couplage = "ac";
      if (couplageAC(c, ac)) {
        ac.notes.insert(ac.notes.begin(),
                        "Champ de " + nf0(p.kwc) + " kWc : les onduleurs hybrides basse tension ne peuvent pas recevoir toutes les chaînes (" +
                            nb(k) + " " + txt(o, "mod") +
                            " en parallèle au plus). Couplage AC retenu automatiquement : onduleurs PV réseau + armoires de stockage avec convertisseur, raccordées au TGBT. (Modifiable : onglet Matériel, « Couplage des batteries ».)");
        ac.couplageAuto = true;
        // The AC proposal goes back through the out parameters. The false return stops the loop,
        // and `proposer` then adopts it.
        remplacement = std::move(ac);
        remplacer = true;
        return false;
      }
    }
    // The array is limited once per run, and only for hybride and centrale.
    if (!limite && (c.id == "hybride" || c.id == "centrale")) {
      limite = true;
      const int modules = r.json.is_object() ? static_cast<int>(num(r.json, "ns", 1)) : 1;
      const double ancien = p.kwc;
      const int parUnite = r.chainesMax / std::max(1, p.nOnd);
      p.nOnd = k;
      // Panels = strings per unit × allowed units × panels per string. For example, 4 inputs on 2
      // units give 2 per unit, and k = 3 with ns = 10 gives 60 panels.
      p.nPan = parUnite * k * modules;
      p.kwc = p.nPan * num(*p.panneau, "p") / 1000;
      p.notes.push_back("Champ limité à " + nf0(p.kwc) + " kWc au lieu de " + nf0(ancien) + " kWc : c'est le maximum que " +
                        nb(k) + " × " + txt(o, "mod") + " (" + nb(k) +
                        " en parallèle au plus) peuvent recevoir ; le réseau fournit le complément. Pour davantage de solaire : couplage AC ou modèle plus puissant.");
      return true;
    }
    p.notes.push_back("Le champ de " + nf0(p.kwc) + " kWc demande " + nb(n1) + " × " + txt(o, "mod") +
                      " (entrées PV), au-delà des " + nb(k) + " en parallèle permis : choisissez un modèle plus puissant ou le couplage AC.");
    return false;
  }
  // Grid inverters, and kinds within their parallel limit, simply grow to n1.
  p.notes.push_back("Onduleurs portés de " + nb(p.nOnd) + " à " + nb(n1) + " pour brancher toutes les chaînes du champ (" +
                    nb(r.chainesDemandees) + " chaînes, " + nb(r.chainesMax) + " entrées disponibles).");
  p.nOnd = n1;
  return true;
}

}  // namespace

Proposition proposer(const Demandes& d) {
  Contexte c = contexteDe(d);
  Proposition p = proposer0(c);
  // The string check is skipped when no inverter, panel or panel count exists, or when storage is
  // AC-coupled.
  if (!p.onduleur || p.nPan <= 0 || !p.panneau || p.couplage == "ac") return p;
  int exclusions = 0;
  bool limite = false;
  std::vector<const Json*> essayes = {p.panneau};
  for (p.tours = 1; p.tours <= 30; ++p.tours) {
    const ResultatChaines r = chaines(d.projet, equipementDe(p), p.nPan);
    if (r.erreurs.empty()) break;
    // Only these four codes are handled. Any other error ends the loop with the proposal as it is.
    const ErreurChaines* e = r.premiere({CodeChaines::TropDeChaines, CodeChaines::TropDePanneaux,
                                         CodeChaines::AucuneChaineParMppt, CodeChaines::AucuneLongueur});
    if (!e) break;
    if (e->code == CodeChaines::TropDeChaines) {
      // A manual inverter choice is never changed for missing inputs.
      if (c.cOnd == Choix::Manuel) break;
      Proposition remplacement;
      bool remplacer = false;
      if (!tropDeChaines(c, p, r, exclusions, limite, remplacement, remplacer)) {
        if (remplacer) p = std::move(remplacement);
        break;
      }
    } else if (e->code == CodeChaines::TropDePanneaux) {
      if (p.regulateur && sansMppt(*p.onduleur)) {
        ++p.nReg;
        // The regulator note is added only on pass 13.
        if (p.tours == 13) p.notes.push_back("Régulateurs solaires portés à " + nb(p.nReg) + ".");
      } else if (c.cOnd != Choix::Manuel) {
        ++p.nOnd;
      } else {
        break;
      }
    } else {
      // Any other handled error changes the panel, unless the panel choice is manual or no panel
      // is left to try.
      if (c.cPan == Choix::Manuel || !changerPanneau(c, p, essayes)) break;
    }
  }
  // A loop that runs out leaves tours at 31; this brings it back to 30.
  p.tours = std::min(p.tours, 30);
  return p;
}

// Library records are written as their ids, or null when absent. An empty coupling is written as
// null.
Json versJson(const Proposition& p) {
  Json notes = Json::array();
  for (const std::string& n : p.notes) notes.push_back(n);
  return {{"kwc", p.kwc},
          {"panneau", p.panneau ? Json(txt(*p.panneau, "id")) : Json()},
          {"nPan", p.nPan},
          {"ubat", p.ubat},
          {"kTemp", p.kTemp},
          {"tLocal", p.tLocal},
          {"onduleur", p.onduleur ? Json(txt(*p.onduleur, "id")) : Json()},
          {"nOnd", p.nOnd},
          {"choixB", p.choixB},
          {"dcacBas", p.dcacBas},
          {"choixOnd", p.choixOnd},
          {"panChange", p.panChange},
          {"hv", p.hv},
          {"regulateur", p.regulateur ? Json(txt(*p.regulateur, "id")) : Json()},
          {"nReg", p.nReg},
          {"batterie", p.batterie ? Json(txt(*p.batterie, "id")) : Json()},
          {"nbS", p.nbS},
          {"nbP", p.nbP},
          {"Ebat", p.Ebat},
          {"couplage", p.couplage.empty() ? Json() : Json(p.couplage)},
          {"couplageAuto", p.couplageAuto},
          {"tours", p.tours},
          {"notes", std::move(notes)}};
}

}  // namespace tessaro::dim
