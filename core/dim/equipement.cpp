/*
 * Reads inverter capacities from library records and swaps archived equipment for current models.
 * Inverter records can be merged into one record for a group of identical units, and capacitePV
 * estimates how much PV an inverter can take, given its sheet and a panel. remplacerArchives
 * checks each archived id in the material and picks a replacement through the lowest-cost search
 * meilleur, with a cost suited to each category. It then rewrites the id in place and reports the
 * old and new names.
 */
#include "dim/equipement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/donnees.h"
#include "dim/besoins.h"

namespace tessaro::dim {

const Json* trouver(const Json& tsdata, std::string_view id) { return donnees::trouver(tsdata, id); }

// A number gives that count (at least 1), true means no stated maximum, and anything else,
// including false or an absent field, means a single unit.
int maxParallele(const Json& o) {
  const Json& p = champ(o, "parallele");
  if (p.is_number()) return std::max(1, static_cast<int>(nombre(p, 1)));
  if (p.is_boolean() && p.get<bool>()) return PARALLELE_SANS_MAXIMUM;
  return 1;
}

bool paralleleChiffre(const Json& o) { return champ(o, "parallele").is_number(); }

Json groupeOnduleurs(const Json& onduleur, int n) {
  // One unit or a non-object is returned unchanged. Otherwise each numeric power, current and
  // tracker-count field is multiplied by n, and the single-unit record is kept under unite.
  if (n <= 1 || !onduleur.is_object()) return onduleur;
  Json g = onduleur;
  for (const char* cle : {"pac", "pic", "ppv", "ich", "idech", "ichAC", "nmppt"})
    if (champ(onduleur, cle).is_number()) g[cle] = num(onduleur, cle) * n;
  g["mod"] = std::to_string(n) + " × " + txt(onduleur, "mod");
  g["nUnites"] = n;
  g["unite"] = onduleur;
  return g;
}

Json onduleurDe(const Json& projet, const Json& tsdata) { return onduleurDuMateriel(champ(projet, "materiel"), tsdata); }

Json onduleurDuMateriel(const Json& m, const Json& tsdata) {
  const Json* o = trouver(tsdata, texte(champ(m, "onduleur")));
  // An unknown id gives a null Json.
  if (o == nullptr) return Json();
  return groupeOnduleurs(*o, std::max(1, static_cast<int>(num(m, "nOnd", 1))));
}

double capacitePV(const Json& o, const Json& pan, double margePpv, bool chainesParFiche) {
  const double ppv = num(o, "ppv");
  // No PV rating means no limit (infinity), and missing panel or voltage data falls back to the
  // rating times the margin. Example: vmax 600, tracker top 550 and voc 50 give min(600, 577.5) /
  // 56 → 10 in series. imppt 13 / isc 13.5 → 0, raised to 1. With 2 trackers and 400 W panels that
  // is 8000 W, so with ppv 6000 and margin 1.3 the result is min(7800, 8000) = 7800 W.
  if (ppv <= 0) return std::numeric_limits<double>::infinity();
  const double voc = num(pan, "voc"), isc = num(pan, "isc"), p = num(pan, "p");
  const double vmax = num(o, "vmax"), haut = nombre(element(champ(o, "mppt"), 1), vmax);
  if (voc <= 0 || isc <= 0 || p <= 0 || vmax <= 0) return ppv * margePpv;
  const double serie = std::floor(std::min(vmax, haut * 1.05) / (voc * 1.12));
  double parallele = std::max(1.0, std::floor(num(o, "imppt") / isc + 0.001));
  if (chainesParFiche && num(o, "iscMppt") > 0)
    parallele = std::max(1.0, std::min(num(o, "chainesParMppt", 2), std::floor(num(o, "iscMppt") / isc + 0.001)));
  const double trackers = std::max(1.0, num(o, "nmppt", 1));
  return std::min(ppv * margePpv, serie * parallele * trackers * p);
}

namespace {

bool archive(const Json& tsdata, std::string_view id) {
  const Json& a = champ(tsdata, "ARCHIVE");
  if (!a.is_array()) return false;
  return std::any_of(a.begin(), a.end(), [&](const Json& r) { return texte(champ(r, "id")) == id; });
}

// The record of `liste` with the smallest cost (records for which cost is infinite are skipped).
template <class Cout>
const Json* meilleur(const Json& liste, Cout cout) {
  // The comparison is strict, so ties keep the earliest record. Infinite costs never beat the
  // starting infinity, so the result is null when every record is excluded or the list is not an
  // array.
  const Json* best = nullptr;
  double bestCout = std::numeric_limits<double>::infinity();
  if (!liste.is_array()) return nullptr;
  for (const Json& r : liste) {
    const double c = cout(r);
    if (c < bestCout) {
      bestCout = c;
      best = &r;
    }
  }
  return best;
}

constexpr double INF = std::numeric_limits<double>::infinity();

const Json* remplacantOnduleur(const Json& ancien, const Json& liste) {
  const std::string kind = txt(ancien, "kind");
  const double pac = num(ancien, "pac");
  // Falling short of the old power costs three times as much as going over it: for 5000 W, 6000 W
  // costs 1000 and 4500 W costs 1500. Three passes relax the rules in turn. The first needs the
  // same kind, a usable record, the same battery voltage (except for grid units) and the same
  // phases. The second needs only the same kind and a usable record. The third takes any hybrid or
  // off-grid unit with the same battery and phases.
  const auto ecart = [&](const Json& r) { return num(r, "pac") >= pac ? num(r, "pac") - pac : 3 * (pac - num(r, "pac")); };
  const auto utilisable = [](const Json& r) {
    return !booleen(champ(r, "manuel"), false) && !champ(r, "toutEnUn").is_string();
  };
  const auto memeBatterie = [&](const Json& r) { return champ(r, "ubat") == champ(ancien, "ubat"); };
  const auto memesPhases = [&](const Json& r) { return num(r, "ph", 1) == num(ancien, "ph", 1); };
  const Json* r = meilleur(liste, [&](const Json& x) {
    return txt(x, "kind") == kind && utilisable(x) && (kind == "reseau" || memeBatterie(x)) && memesPhases(x) ? ecart(x) : INF;
  });
  if (!r) r = meilleur(liste, [&](const Json& x) { return txt(x, "kind") == kind && utilisable(x) ? ecart(x) : INF; });
  if (!r)
    r = meilleur(liste, [&](const Json& x) {
      const std::string k = txt(x, "kind");
      return (k == "hybride" || k == "autonome") && memeBatterie(x) && memesPhases(x) ? ecart(x) : INF;
    });
  return r;
}

const Json* remplacantBatterie(const Json& ancien, const Json& liste) {
  // The cost is the capacity gap. Voltages within 4 V count as equal, and integrated and ESS
  // batteries are excluded; the first pass also needs the same chemistry, and the second drops
  // that rule.
  const auto ecart = [&](const Json& r) { return std::abs(num(r, "kwh") - num(ancien, "kwh")); };
  const Json* r = meilleur(liste, [&](const Json& x) {
    const bool ok = txt(x, "chimie") == txt(ancien, "chimie") && std::abs(num(x, "u") - num(ancien, "u")) <= 4 &&
                    !champ(x, "integree").is_string() && !booleen(champ(x, "pourESS"), false);
    return ok ? ecart(x) : INF;
  });
  if (!r)
    r = meilleur(liste, [&](const Json& x) {
      const bool ok = std::abs(num(x, "u") - num(ancien, "u")) <= 4 && !champ(x, "integree").is_string() &&
                      !booleen(champ(x, "pourESS"), false);
      return ok ? ecart(x) : INF;
    });
  return r;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> remplacerArchives(Json& materiel, const Json& tsdata) {
  std::vector<std::pair<std::string, std::string>> paires;
  if (!materiel.is_object()) return paires;
  const auto remplacer = [&](const char* cle, auto choisir) {
    const std::string id(texte(champ(materiel, cle)));
    // Nothing changes unless the id is set, listed in ARCHIVE, still found in tsdata and given a
    // replacement.
    if (id.empty() || !archive(tsdata, id)) return;
    const Json* ancien = trouver(tsdata, id);
    if (!ancien) return;
    const Json* nouveau = choisir(*ancien);
    if (!nouveau) return;
    materiel[cle] = txt(*nouveau, "id");
    paires.emplace_back(nomComplet(*ancien), nomComplet(*nouveau));
    // Keeps the stored energy close: 4 batteries of 2.4 kWh replaced by 5 kWh ones become
    // round(1.92) = 2, and never fewer than 1.
    if (std::string_view(cle) == "batterie" && num(*nouveau, "kwh") > 0) {
      const double nbP = num(materiel, "nbP", 1);
      materiel["nbP"] = std::max(1.0, std::round(nbP * num(*ancien, "kwh") / num(*nouveau, "kwh")));
    }
  };
  remplacer("panneau", [&](const Json& a) {
    return meilleur(champ(tsdata, "PANNEAUX"), [&](const Json& x) {
      const double d = num(x, "p") - num(a, "p");
      // Nearest power, with 0.5 added for a lower one so a higher panel wins at equal distance:
      // for 400 W, 410 W costs 10 and 390 W costs 10.5.
      return std::abs(d) + (d < 0 ? 0.5 : 0);
    });
  });
  remplacer("onduleur", [&](const Json& a) { return remplacantOnduleur(a, champ(tsdata, "ONDULEURS")); });
  remplacer("batterie", [&](const Json& a) { return remplacantBatterie(a, champ(tsdata, "BATTERIES")); });
  remplacer("regulateur", [&](const Json& a) {
    return meilleur(champ(tsdata, "REGULATEURS"), [&](const Json& x) {
      // The charge-current gap plus a tenth of the voltage gap.
      return std::abs(num(x, "ich") - num(a, "ich")) + std::abs(num(x, "vmax") - num(a, "vmax")) / 10;
    });
  });
  return paires;
}

}  // namespace tessaro::dim
