/*
 * Works out how many panels go in series and how many strings go in parallel for an array, then
 * checks the resulting voltages and currents against the trackers and returns both a result object
 * and its JSON. chaines finds the trackers from the equipment (an inverter with MPPT first,
 * otherwise a regulator) and bounds the series count with quick site temperatures. For inverters
 * it then tries methodeExacte, and when that gives no result methodeSimple scores each length
 * instead; a manual length overrides either. Both methods write into one Etat, and errors pile up
 * in ResultatChaines in the order they are found, so premiere returns the earliest match.
 */
#include "dim/chaines.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "commun/js.h"
#include "dim/besoins.h"
#include "dim/equipement.h"
#include "dim/exact.h"

namespace tessaro::dim {

// Walks the errors in the order they were added, so when several codes match, the one raised
// earliest wins; null when none matches.
const ErreurChaines* ResultatChaines::premiere(std::initializer_list<CodeChaines> codes) const {
  for (const ErreurChaines& e : erreurs)
    if (std::find(codes.begin(), codes.end(), e.code) != codes.end()) return &e;
  return nullptr;
}

Equipement equipementDu(const Json& projet, const Json& tsdata) {
  return equipementDuMateriel(champ(projet, "materiel"), tsdata);
}

// Ids missing from tsdata leave the pointer null; unit counts below 1 are raised to 1, and the
// battery voltage defaults to 48 V.
Equipement equipementDuMateriel(const Json& m, const Json& tsdata) {
  Equipement e;
  e.panneau = trouver(tsdata, texte(champ(m, "panneau")));
  e.onduleur = trouver(tsdata, texte(champ(m, "onduleur")));
  e.nOnd = std::max(1, static_cast<int>(num(m, "nOnd", 1)));
  e.regulateur = trouver(tsdata, texte(champ(m, "regulateur")));
  e.nReg = std::max(1, static_cast<int>(num(m, "nReg", 1)));
  e.ubat = num(m, "ubat", 48);
  return e;
}

namespace {

// v0 formats to whole volts and n1 to one decimal, e.g. 16.27 → "16.3".
std::string v0(double v) { return js::nombreEnTexte(js::round(v)); }
std::string n1(double v) { return js::nombreEnTexte(js::round(v * 10) / 10); }

// The trackers the strings are wired to.
struct Entrees {
  double vmax = 0, min = 0, max = 0, i = 0, iscMax = 0, iEntree = 0;
  int n = 1;
  std::string nom;
  bool regulateur = false;
};

// An inverter counts only when its mppt field is an array of at least two values, and it then wins
// over any regulator; its tracker count is per unit times the number of units. For a regulator the
// window comes from the battery: with ub = 48 V, min = 1.25 × 48 + 5 = 65 V and max = 0.9 × vmax.
// The current is the charge current scaled by ub / (2 × vmp), e.g. 60 A × 48 / 80 = 36 A for vmp =
// 40 V. With neither device the result is nullopt.
std::optional<Entrees> entreesDe(const Equipement& e, double vmp) {
  Entrees t;
  const Json* o = e.onduleur;
  if (o && champ(*o, "mppt").is_array() && champ(*o, "mppt").size() >= 2) {
    const FicheOnduleur f = ficheOnduleur(*o);
    t.vmax = f.vdc;
    t.min = f.mpptMin;
    t.max = f.mpptMax;
    t.n = f.nMppt * e.nOnd;
    t.i = f.imppt;
    t.iscMax = f.iscMppt;
    t.iEntree = f.iEntree;
    t.nom = f.nom;
    return t;
  }
  if (const Json* r = e.regulateur) {
    const double ub = e.ubat > 0 ? e.ubat : 48;
    t.vmax = num(*r, "vmax");
    t.min = 1.25 * ub + 5;
    t.max = 0.9 * t.vmax;
    t.n = e.nReg;
    t.i = num(*r, "ich") * ub / std::max(1.0, 2 * vmp);
    t.nom = nomComplet(*r);
    t.regulateur = true;
    return t;
  }
  return std::nullopt;
}

// Rough temperatures from the monthly weather: lowest minimum − 3 °C, highest maximum + 30 °C.
std::pair<double, double> temperaturesRapides(const Json& meteo) {
  // Missing tmin or tmax arrays fall back to the series t, and with neither the defaults 12 °C and
  // 70 °C stay; e.g. a lowest minimum of 2 °C gives −1 °C, and a highest maximum of 35 °C gives 65
  // °C.
  const Json& bas = champ(meteo, "tmin").is_array() ? champ(meteo, "tmin") : champ(meteo, "t");
  const Json& haut = champ(meteo, "tmax").is_array() ? champ(meteo, "tmax") : champ(meteo, "t");
  double tmin = 12, tmax = 70;
  if (bas.is_array() && !bas.empty()) {
    double v = 1e300;
    for (const Json& x : bas) v = std::min(v, nombre(x, 1e300));
    tmin = v - 3;
  }
  if (haut.is_array() && !haut.empty()) {
    double v = -1e300;
    for (const Json& x : haut) v = std::max(v, nombre(x, -1e300));
    tmax = v + 30;
  }
  return {tmin, tmax};
}

// Shared by methodeExacte and methodeSimple. ns and nStr stay 0 until a method picks them, and
// exact is set only when the exact method succeeded; that decides whether the fallback runs and
// which voltages are reported.
struct Etat {
  int ns = 0, nStr = 0;
  bool manuel = false;
  std::optional<Capacite> exact;
  std::optional<Plan> plan;
  std::optional<Fusibles> fus;
  Temperatures t;
  double uNom = 0;
};

void ajouter(ResultatChaines& r, CodeChaines c, std::string t) { r.erreurs.push_back({c, std::move(t)}); }

// Step of the exact method: length of B4, strings, growth of the length when the units are at their
// parallel maximum, "too many strings" when the inputs still lack.
// With `auPlus` (the count is what the surface holds): the length in [Nmin, Nmax] that wires the most
// panels without exceeding the count and the inputs, the nearest the nominal voltage on a tie; 0 when even
// one string of Nmin modules is more than the count.
int longueurAuPlus(const Serie& se, int nPan, int cap) {
  // Example with nPan = 25, cap = 2 and lengths 8 to 12: the totals are 16, 18, 20, 22 and 24, so
  // 12 is chosen. A tie on the total moves the pick only when the new length is strictly nearer
  // the target. The first positive total always replaces meilleure = 0 because it beats cables =
  // 0.
  int meilleure = 0, cables = 0;
  for (int n = se.nmin; n <= se.nmax; ++n) {
    const int total = std::min(nPan / n, cap) * n;
    if (total <= 0) continue;
    const bool plusProche = std::abs(n - se.cible) < std::abs(meilleure - se.cible) - 1e-9;
    if (total > cables || (total == cables && plusProche)) {
      meilleure = n;
      cables = total;
    }
  }
  return meilleure;
}

int chainesPour(int nPan, int n, bool auPlus) {
  // Without auPlus the count rounds up so every panel is wired, but a remainder of at most 0.02
  // string is dropped: 41 panels in strings of 10 give 5 strings, 101 in strings of 50 give 2.
  // With auPlus it rounds down. It is never below 1.
  return auPlus ? std::max(1, nPan / n) : std::max(1, static_cast<int>(std::ceil(nPan / static_cast<double>(n) - 0.02)));
}

void methodeExacte(const Json& projet, const Equipement& e, const FicheModule& fm, int nPan, bool impose, bool auPlus,
                   Etat& s, ResultatChaines& r, Json& notes) {
  // s.t is replaced by the project's full temperatures before any check, so it holds them even
  // when this method gives up. Each early return leaves s.exact empty, so the caller falls back to
  // methodeSimple while the error stays in r.
  const FicheOnduleur fo = ficheOnduleur(*e.onduleur);
  s.t = temperatures(projet);
  s.uNom = fo.vnom;
  std::vector<std::string> manque = fm.manque;
  manque.insert(manque.end(), fo.manque.begin(), fo.manque.end());
  if (!manque.empty()) {
    ajouter(r, CodeChaines::FicheIncomplete,
            "Fiche incomplète (" + joindre(manque, ", ") + ") : complétez-la dans la Bibliothèque.");
    return;
  }
  Capacite c;
  c.s = serie(fo, fm, s.t);
  c.pm = parMppt(fo, fm, booleen(champ(champ(projet, "cablage"), "connY"), false));
  if (!c.s.ok) {
    ajouter(r, CodeChaines::AucuneLongueur, c.s.alertes.empty() ? "Aucune longueur de chaîne possible." : c.s.alertes.front());
    return;
  }
  if (c.pm.np < 1) {
    ajouter(r, CodeChaines::AucuneChaineParMppt, "Aucune chaîne admissible par MPPT (" + c.pm.limite + ").");
    return;
  }
  c.chaines = c.pm.np * fo.nMppt;
  c.kwcMax = c.chaines * c.s.n * fm.p / 1000;
  // cap counts inputs over all units, while c.chaines counts them for one unit.
  const int cap = c.pm.np * fo.nMppt * e.nOnd;
  // An array shorter than the nominal length makes one string of all its modules, or of the shortest
  // length the tracker's minimum voltage allows, never a longer one.
  if (nPan < c.s.n) c.s.n = std::max(nPan, c.s.nmin);
  if (auPlus) {
    if (const int n = longueurAuPlus(c.s, nPan, cap)) c.s.n = n;
  }
  const int n0 = c.s.n;
  int n = n0;
  int strings = chainesPour(nPan, n, auPlus);
  const int maxi = maxParallele(*e.onduleur);
  const bool reseau = fo.kind == "reseau";
  // Lengthening is tried only when adding a unit is not possible: never for grid inverters, never
  // while more units could still be paralleled, and never when the user imposed a length. Each
  // step counts the strings again with the same rounding.
  while (strings > cap && n < c.s.nmax && !reseau && e.nOnd >= maxi && !impose) {
    ++n;
    strings = chainesPour(nPan, n, auPlus);
  }
  if (n != n0)
    notes.push_back("Chaînes de " + std::to_string(n) + " modules (au lieu de " + std::to_string(n0) +
                    ", plus proche de la tension nominale) pour brancher tout le champ sur les entrées disponibles.");
  // The requested and maximum counts are stored for the correction loop. strings is then clamped
  // to cap so the rest of the sizing still has a usable result alongside the error.
  if (strings > cap) {
    r.chainesDemandees = strings;
    r.chainesMax = cap;
    const std::string suite =
        !reseau && e.nOnd >= maxi
            ? "Ce modèle n'accepte pas plus de " + std::to_string(maxi) +
                  " appareil(s) en parallèle : choisissez un modèle plus puissant ou réduisez le champ."
            : std::string("Ajoutez un onduleur.");
    ajouter(r, CodeChaines::TropDeChaines,
            "Trop de chaînes (" + std::to_string(strings) + ") pour " + std::to_string(e.nOnd) + " × " + fo.nom +
                " : " + std::to_string(cap) + " chaînes au plus (" + std::to_string(c.pm.np) + " par MPPT, limite : " +
                c.pm.limite + "). " + suite);
    strings = cap;
  }
  c.s.n = n;
  s.ns = n;
  s.nStr = strings;
  s.exact = std::move(c);
}

// Fallback: the longest safe string (or the one nearest the nominal voltage).
struct Bornes {
  int nsMin = 1, nsMax = 0;
};

void methodeSimple(const Json& projet, const Entrees& t, Bornes b, double vmp, double uNom, int npMax, int nPan,
                   bool auPlus, Etat& s, ResultatChaines& r) {
  // Lengths are tried from longest to shortest, and only a strictly better score replaces the
  // pick, so ties keep the longer length. The default score favours length (one point per module
  // shorter) and uses the wiring gap as a tie-breaker; the nominale strategy adds the relative
  // distance to uNom and half the gap. Example, default, nPan = 33, nsMax = 12: length 12 gives 3
  // strings and a gap of 3/33 ≈ 0.09, length 11 gives 3 strings and a score of 1, so 12 wins.
  const int nsMax = b.nsMax, nsMin = b.nsMin;
  const bool nominale = texte(champ(champ(projet, "cablage"), "strategie")) == "nominale";
  const int place = npMax * t.n;
  double meilleur = 1e300;
  for (int n = nsMax; n >= nsMin; --n) {
    int strings = std::max(1, static_cast<int>(js::round(nPan / static_cast<double>(n))));
    if (strings > place) strings = static_cast<int>(std::ceil(nPan / static_cast<double>(n)));
    // With auPlus the count rounds down and is capped by the inputs, so no more than nPan panels
    // are wired; a length longer than nPan gives 0 strings and is skipped.
    if (auPlus) strings = std::min(nPan / n, place);
    if (strings > place || strings < 1) continue;
    const double ecart = std::abs(n * strings - nPan) / std::max(1.0, static_cast<double>(nPan));
    const double score = nominale ? std::abs(n * vmp - uNom) / uNom + 0.5 * ecart : (nsMax - n) + ecart;
    if (score < meilleur) {
      meilleur = score;
      s.ns = n;
      s.nStr = strings;
    }
  }
  // When no length fits the inputs, the error is raised and the longest length with every input
  // filled is still returned, so the output stays defined.
  if (s.ns == 0) {
    ajouter(r, CodeChaines::TropDePanneaux, "Trop de panneaux pour " + t.nom + " : ajoutez un onduleur ou un régulateur.");
    s.ns = std::max(1, nsMax);
    s.nStr = place;
  }
}

}  // namespace

ResultatChaines chaines(const Json& projet, const Equipement& e, int nPan, bool auPlus) {
  ResultatChaines r;
  // With no panel or a non-positive count the result is empty: json stays null and no error is
  // raised.
  if (e.panneau == nullptr || nPan <= 0) return r;
  const Json& pan = *e.panneau;
  const FicheModule fm = ficheModule(pan);
  const double voc = num(pan, "voc"), vmp = num(pan, "vmp"), isc = num(pan, "isc"), gv = num(pan, "gv", -0.25);
  const auto [tmin, tmax] = temperaturesRapides(champ(projet, "meteo"));
  // gv acts as a coefficient in % per °C (default −0.25). Example: voc = 49.5 V at tmin = −1 °C
  // gives 49.5 × (1 + 0.0025 × 26) ≈ 52.7 V. The hot MPP voltage uses 0.05 %/°C more, so vmp = 41
  // V at 65 °C gives 41 × (1 − 0.003 × 40) ≈ 36.1 V.
  const double vocMax = voc * (1 + gv / 100 * (tmin - 25));
  const double vmpMin = vmp * (1 + (gv - 0.05) / 100 * (tmax - 25));
  Json notes = Json::array();

  const std::optional<Entrees> entrees = entreesDe(e, vmp);
  if (!entrees) {
    ajouter(r, CodeChaines::SansEntree, "Choisissez un onduleur avec MPPT ou un régulateur solaire pour brancher les panneaux.");
    r.json = {{"erreurs", Json::array({r.erreurs.back().texte})}, {"notes", notes}};
    return r;
  }
  const Entrees& t = *entrees;
  // Inverters keep a 3 % margin under vmax and regulators none, and the cold voltage may pass the
  // MPPT top by 5 %. Example: vmax 600, max 550 and vocMax 52.7 give min(582, 577.5) / 52.7 → 10;
  // min 150 / 36.1 → 5; so 5 to 10 modules.
  const int nsMax = static_cast<int>(std::floor(std::min(t.vmax * (t.regulateur ? 1 : 0.97), 1.05 * t.max) / vocMax));
  const int nsMin = std::max(1, static_cast<int>(std::ceil(t.min / vmpMin)));
  if (vocMax <= 0 || vmpMin <= 0 || nsMax < nsMin) {
    ajouter(r, CodeChaines::AucuneLongueur,
            "Aucun nombre de panneaux en série ne convient pour " + t.nom + " : tension trop haute ou trop basse.");
    r.json = {{"erreurs", Json::array({r.erreurs.back().texte})}, {"notes", notes}};
    return r;
  }
  // When the sheet gives a maximum short-circuit current, strings per tracker are the sheet count
  // (2 by default) capped by how many Isc fit; otherwise the operating current sets the count. The
  // 0.001 absorbs rounding, so 26 / 13 stays 2. The result is at least 1.
  const int npMax = t.iscMax > 0 && e.onduleur
                        ? std::max(1, std::min(static_cast<int>(num(*e.onduleur, "chainesParMppt", 2)),
                                               static_cast<int>(std::floor(t.iscMax / isc + 0.001))))
                        : std::max(1, static_cast<int>(std::floor(t.i / isc + 0.001)));
  // The inverter's unom is used when given, the middle of the window for regulators, and otherwise
  // that middle capped at 65 % of vmax. A successful methodeExacte replaces this value.
  double uNom = e.onduleur && num(*e.onduleur, "unom") > 0 ? num(*e.onduleur, "unom")
                : t.regulateur                               ? (t.min + t.max) / 2
                                                             : std::min((t.min + t.max) / 2, 0.65 * t.vmax);

  // A positive nsManuel reaches methodeExacte as an imposed length, which stops its lengthening
  // loop, and afterwards overrides whichever length was chosen. The count then rounds up with no
  // tolerance, or down with auPlus.
  const int nsImpose = static_cast<int>(num(champ(projet, "cablage"), "nsManuel"));
  Etat s;
  s.t.tmin = tmin;
  s.t.tcmax = tmax;
  s.t.src = champ(projet, "meteo").is_object() ? "météo mensuelle du site" : "valeurs par défaut (pas de météo)";
  if (!t.regulateur) {
    methodeExacte(projet, e, fm, nPan, nsImpose > 0, auPlus, s, r, notes);
    if (s.exact) uNom = s.uNom;
  }
  if (!s.exact) methodeSimple(projet, t, {nsMin, nsMax}, vmp, uNom, npMax, nPan, auPlus, s, r);
  if (nsImpose > 0) {
    s.ns = nsImpose;
    s.nStr = auPlus ? std::max(1, nPan / nsImpose) : static_cast<int>(std::ceil(nPan / static_cast<double>(nsImpose)));
    s.manuel = true;
  }

  const int ns = s.ns, nStr = s.nStr, total = ns * nStr;
  // Strings are assumed to spread evenly over the trackers; the exact branch replaces this with
  // the largest line of the actual plan.
  int parMpptMax = static_cast<int>(std::ceil(nStr / static_cast<double>(t.n)));
  Json j = Json::object();
  j["ns"] = ns;
  j["nStr"] = nStr;
  j["nPan"] = total;
  double vocS = vocMax * ns, vmpS = vmp * ns, vmpMinS = vmpMin * ns, vmpTminS = 0, v45 = 0;
  if (s.exact) {
    const Serie& se = s.exact->s;
    // The exact series gives per-module voltages at its own temperatures, so these replace the
    // quick estimates computed above.
    vocS = se.vocTmin * ns;
    vmpMinS = se.vmpTc * ns;
    vmpTminS = se.vmpTmin * ns;
    v45 = se.vmp45 * ns;
    const FicheOnduleur fo = ficheOnduleur(*e.onduleur);
    s.plan = repartition(nStr, e.nOnd, fo.nMppt, ns);
    parMpptMax = 1;
    for (const LignePlan& l : s.plan->lignes) parMpptMax = std::max(parMpptMax, l.chaines);
    s.fus = fusibles(parMpptMax, fm);
    if (s.fus->requis) notes.push_back(s.fus->texte);
    if (vmpTminS > t.max)
      ajouter(r, CodeChaines::Tension, "Tension MPP par temps froid " + v0(vmpTminS) + " V > " + v0(t.max) +
                                           " V (haut de la plage MPPT).");
  }
  const double iscS = isc * parMpptMax, impS = fm.imp * parMpptMax;
  if (vocS > t.vmax)
    ajouter(r, CodeChaines::Tension, "Tension à vide par temps froid " + v0(vocS) + " V > " + v0(t.vmax) +
                                         " V maxi : l'appareil peut être détruit.");
  if (vmpMinS < t.min)
    ajouter(r, CodeChaines::Tension, "Tension de fonctionnement à chaud " + v0(vmpMinS) + " V < " + v0(t.min) +
                                         " V : le MPPT décroche aux heures chaudes.");
  // The length alert uses the 45 °C voltage when the exact method produced one, and the nameplate
  // vmp otherwise.
  const double vRef = v45 > 0 ? v45 : vmpS;
  if (!t.regulateur && vRef < 0.5 * uNom)
    ajouter(r, CodeChaines::Longueur, "Tension de chaîne " + v0(vRef) + " V < 50 % de la tension nominale MPPT (" +
                                          v0(uNom) + " V) : chaînes trop courtes, rallongez-les.");
  // Current limits.
  double limIsc = 0;
  std::string limLib;
  // The sheet's Isc maximum is used when present. With no tracker current at all there is no
  // limit, and 0 skips the check. Otherwise the limit is 1.25 × the tracker current rounded to 0.1
  // A, e.g. 14 A → 17.5 A.
  if (t.iscMax > 0) {
    limIsc = t.iscMax;
    limLib = "Isc maxi admissible par MPPT (fiche du fabricant)";
  } else if (t.i <= 0) {
    limLib = "courant d'entrée MPPT non renseigné sur la fiche – à compléter (Bibliothèque)";
  } else {
    limIsc = js::round(1.25 * t.i * 10) / 10;
    limLib = "1,25 × courant d'entrée maxi par MPPT (" + n1(t.i) + " A) – fiche sans Isc maxi";
  }
  if (limIsc > 0 && iscS > limIsc + 1e-9)
    ajouter(r, CodeChaines::Courant, "Isc par MPPT " + n1(iscS) + " A > " + n1(limIsc) + " A (" + limLib + ").");
  if (t.iEntree > 0 && isc > t.iEntree + 1e-9)
    ajouter(r, CodeChaines::Courant, "Isc par chaîne " + n1(isc) + " A > " + n1(t.iEntree) + " A (courant maxi par entrée).");
  // Going over the operating current only adds a note, unlike the Isc checks, which raise errors.
  if (t.i > 0 && impS > t.i + 1e-9)
    notes.push_back("Courant de fonctionnement " + n1(impS) + " A par MPPT > " + n1(t.i) +
                    " A : l'onduleur limite le courant (léger écrêtage par fort soleil, sans danger).");
  const double ppv = total * num(pan, "p");
  // Oversizing by up to 5 % of the advised PV power of all units together passes silently.
  if (e.onduleur && num(*e.onduleur, "ppv") > 0 && ppv > 1.05 * num(*e.onduleur, "ppv") * e.nOnd)
    notes.push_back("Puissance PV " + nfx(ppv / 1000, 2) + " kWc supérieure à " +
                    nfx(num(*e.onduleur, "ppv") * e.nOnd / 1000, 1) + " kWc conseillés : écrêtage possible à midi.");
  if (total != nPan)
    notes.push_back("Nombre de panneaux arrondi à " + std::to_string(total) + " (" + std::to_string(nStr) +
                    " chaînes de " + std::to_string(ns) + ").");

  j["parMppt"] = parMpptMax;
  j["mppt"] = {{"vmax", t.vmax}, {"min", t.min},       {"max", t.max}, {"n", t.n},
               {"i", t.i},       {"iscMax", t.iscMax}, {"iEntree", t.iEntree},
               {"nom", t.nom},   {"regulateur", t.regulateur}};
  // The exported temperatures come from the exact method only when it succeeded, and from the
  // quick estimate otherwise.
  j["tmin"] = s.exact ? s.t.tmin : tmin;
  j["tmax"] = s.exact ? s.t.tcmax : tmax;
  j["tcmax"] = s.exact ? s.t.tcmax : tmax;
  j["tsrc"] = s.t.src;
  j["vocMax"] = s.exact ? s.exact->s.vocTmin : vocMax;
  j["voc"] = vocS;
  j["vmp"] = vmpS;
  j["vmpMin"] = vmpMinS;
  j["vmpTmin"] = vmpTminS;
  j["v45"] = v45;
  j["isc"] = iscS;
  j["imp"] = impS;
  j["ppv"] = ppv;
  j["uNom"] = uNom;
  if (s.exact) {
    j["serieB"] = versJson(s.exact->s);
    j["parB"] = versJson(s.exact->pm);
    j["ficheOnd"] = versJson(ficheOnduleur(*e.onduleur));
    j["ficheMod"] = versJson(fm);
    j["plan"] = versJson(*s.plan);
    j["fusibles"] = versJson(*s.fus);
  } else {
    // Without the exact method the plan assumes one unit carrying all t.n trackers.
    j["plan"] = versJson(repartition(nStr, 1, t.n, ns));
  }
  // 0 units when there is no inverter, as with a regulator.
  j["nOnd"] = e.onduleur ? e.nOnd : 0;
  j["lim"] = {{"isc", limIsc}, {"lib", limLib}};
  j["manuel"] = s.manuel;
  j["notes"] = std::move(notes);
  Json err = Json::array();
  for (const ErreurChaines& x : r.erreurs) err.push_back(x.texte);
  j["erreurs"] = std::move(err);
  r.json = std::move(j);
  return r;
}

// Builds the equipment from the project, uses auPlus = false, and drops the error codes, keeping
// only the JSON.
Json chaines(const Json& projet, const Json& tsdata, int nPan) {
  return chaines(projet, equipementDu(projet, tsdata), nPan).json;
}

}  // namespace tessaro::dim
