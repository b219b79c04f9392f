/*
 * Applies the correction codes raised by the checks to the project document in place. The
 * equipment corrections first pass the project through materielDe. It makes `materiel` an object
 * and rewrites `materiel.choix` with one explicit mode per equipment type, so later steps can read
 * and change those modes directly. toutAuto then recomputes `materiel.auto` from the three modes.
 * The battery correction searches the library `BATTERIES` for a larger unit that needs the fewest
 * units in parallel. corrigerTout applies each distinct code once, so duplicate points do not
 * reapply a change.
 */
#include "verifs/corrections.h"

#include <algorithm>
#include <cmath>

#include "verifs/protections.h"

namespace tessaro::verifs {

namespace {

constexpr std::string_view TYPES[] = {"pan", "ond", "bat"};

// The choice mode of one equipment type: its own setting, else "auto" or "manuel" after `materiel.auto`.
std::string modeChoix(const Json& materiel, std::string_view k) {
  // An explicit per-type setting wins. Without one, the global `materiel.auto` decides, and it
  // counts as true when absent, so a missing setting gives "auto".
  const std::string_view choix = texte(champ(champ(materiel, "choix"), k));
  if (!choix.empty()) return std::string(choix);
  return booleen(champ(materiel, "auto"), true) ? "auto" : "manuel";
}

Json& materielDe(Json& projet) {
  // A non-object `materiel` is replaced by an empty object so the writes below have somewhere to
  // go. The previous value is lost.
  if (!projet["materiel"].is_object()) projet["materiel"] = Json::object();
  Json& m = projet["materiel"];
  // The map is rebuilt from the resolved modes, so every type gets an explicit entry and any other
  // key of `choix` is dropped.
  Json choix = Json::object();
  for (std::string_view k : TYPES) choix[std::string(k)] = modeChoix(m, k);
  m["choix"] = std::move(choix);
  return m;
}

void toutAuto(Json& m) {
  const Json& c = m["choix"];
  // True only when all three modes are "auto". A "modele" or "manuel" mode makes it false.
  m["auto"] = std::all_of(std::begin(TYPES), std::end(TYPES), [&](std::string_view k) { return texte(champ(c, k)) == "auto"; });
}

void manuelVersModele(Json& m, std::string_view k) {
  Json& mode = m["choix"][std::string(k)];
  // Only "manuel" changes, so repeating the call changes nothing more.
  if (texte(mode) == "manuel") mode = "modele";
}

double energie(const Json& b) {
  const double kwh = nombre(champ(b, "kwh"), 0);
  // Uses the record's `kwh` when positive, else voltage × amp-hours ÷ 1000. For example, 51.2 V ×
  // 100 Ah gives 5.12 kWh. The result is 0 when neither is given.
  return kwh > 0 ? kwh : nombre(champ(b, "u"), 0) * nombre(champ(b, "ah"), 0) / 1000;
}

int limiteParallele(const Json& b) {
  const double p = nombre(champ(b, "parallele"), 0);
  // A missing or non-positive `parallele` allows 10 in parallel. A fractional value is truncated.
  return p > 0 ? static_cast<int>(p) : 10;
}

std::string batteriesPlusGrosses(Json& projet, const Json& R, const Json& tsdata) {
  const Json& bat = champ(R, "bat");
  if (!bat.is_object() || bat.empty()) return "Choisissez une batterie dans l'onglet Matériel.";
  Json& m = materielDe(projet);
  // Clamped to at least 1 so the target energy and the division below never use zero.
  const int nbS = std::max<int>(1, static_cast<int>(entier(champ(m, "nbS"), 1)));
  const int nbP = std::max<int>(1, static_cast<int>(entier(champ(m, "nbP"), 1)));
  // The target is the current bank's total energy, e.g. 5.12 kWh × 2 in series × 6 in parallel =
  // 61.44 kWh.
  const double e0 = energie(bat), cible = e0 * nbS * nbP, u0 = nombre(champ(bat, "u"), 0);
  const Json* meilleur = nullptr;
  int nMeilleur = 0;
  const Json& liste = champ(tsdata, "BATTERIES");
  if (!liste.is_array()) return "Choisissez une batterie dans l'onglet Matériel.";
  for (const Json& b : liste) {
    // A candidate must have the same chemistry and a voltage within 1 V of the current unit, so
    // the series count stays valid.
    if (texte(champ(b, "chimie")) != texte(champ(bat, "chimie")) || std::abs(nombre(champ(b, "u"), 0) - u0) > 1) continue;
    if (!champ(b, "integree").is_null() || booleen(champ(b, "pourESS"), false) || booleen(champ(b, "armoire"), false)) continue;
    const double e = energie(b);
    if (e <= e0) continue;
    // The parallel count makes n × nbS units reach the target, and the 1e-9 keeps an exact fit
    // from rounding up. With a 10.24 kWh unit: 61.44 ÷ (10.24 × 2) = 3.
    const int n = static_cast<int>(std::ceil(cible / (e * nbS) - 1e-9));
    if (n > limiteParallele(b)) continue;
    // Keeps the smallest count. On a tie the earlier library entry stays.
    if (!meilleur || n < nMeilleur) {
      meilleur = &b;
      nMeilleur = n;
    }
  }
  if (meilleur) {
    m["batterie"] = champ(*meilleur, "id");
    m["nbP"] = nMeilleur;
    // The battery mode becomes "manuel", so toutAuto then sets `materiel.auto` false.
    m["choix"]["bat"] = "manuel";
    toutAuto(m);
    return {};
  }
  // No unit fits. The project switches to AC coupling with automatic battery and inverter choices.
  // The panel mode is untouched, so `auto` is true only if that mode was already "auto".
  m["couplage"] = "ac";
  m["choix"]["bat"] = "auto";
  m["choix"]["ond"] = "auto";
  toutAuto(m);
  return {};
}

}  // namespace

std::string corriger(Json& projet, const Json& R, const Json& tsdata, std::string_view fix) {
  // A non-object project is left as it is.
  if (!projet.is_object()) return {};
  if (fix == "auto") {
    Json& m = materielDe(projet);
    for (std::string_view k : TYPES) manuelVersModele(m, k);
    toutAuto(m);
  } else if (fix == "ondN") {
    Json& m = materielDe(projet);
    manuelVersModele(m, "ond");
    m["auto"] = false;
  } else if (fix == "batGros") {
    return batteriesPlusGrosses(projet, R, tsdata);
  } else if (fix.substr(0, 8) == "protect:" && estProtection(fix.substr(8))) {
    if (!projet["protect"].is_object()) projet["protect"] = Json::object();
    projet["protect"][std::string(fix.substr(8))] = true;
  } else if (fix == "delestage") {
    return "Délestage : décochez « Prioritaire » pour les gros consommateurs (climatisation, chauffe-eau, pompe) "
           "dans l'onglet Besoins ; ils seront branchés derrière le contacteur KMD.";
  }
  return {};
}

std::vector<std::string> corrigerTout(Json& projet, const Json& R, const Json& tsdata,
                                      const std::vector<Point>& points) {
  std::vector<std::string> faits, messages;
  for (const Point& p : points) {
    if (p.e == "ok" || p.fix.empty() || p.fix.substr(0, 4) == "tab:") continue;
    // A code already handled is skipped, e.g. several chain errors that all carry "auto".
    if (std::find(faits.begin(), faits.end(), p.fix) != faits.end()) continue;
    faits.push_back(p.fix);
    std::string message = corriger(projet, R, tsdata, p.fix);
    if (!message.empty()) messages.push_back(std::move(message));
  }
  return messages;
}

}  // namespace tessaro::verifs
