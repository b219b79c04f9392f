/*
 * Simulates a typical day hour by hour. simuler gathers the month's PV, the load profile, hourly
 * grid presence and the bank into an EntreeJour; simulerJours runs the bank through identical
 * days; versJson writes the last day's hours and totals. PV comes from the study's month when it
 * has a 24-hour typical day, else from the monthly weather. dansCoupure parses the cut-window text
 * that reseauPresent uses.
 */
#include "jour/simulation.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "calc/jourtype.h"
#include "cablage/materiel.h"
#include "commun/js.h"
#include "dim/stockage.h"

namespace tessaro::jour {

namespace {

// The month's DC energy per day [Wh] and its hourly shape (G of the typical day).
struct Production {
  double parJour = 0;
  Profil g{};
};

Production production(const Json& projet, const Json& R, int m) {
  Production p;
  // With a study, the month's dc kWh ÷ 30.4 days × 1000 gives Wh per day: 304 kWh gives 10000 Wh.
  const Json& mois = element(champ(champ(R, "etude"), "mois"), static_cast<std::size_t>(m));
  const Json& jour = champ(mois, "jour");
  if (jour.is_array() && jour.size() == 24) {
    for (std::size_t h = 0; h < 24; ++h) p.g[h] = nombre(champ(jour[h], "G"), 0);
    p.parJour = nombre(champ(mois, "dc"), 0) / 30.4 * 1000;
    return p;
  }
  const calc::MeteoMensuelle meteo = calc::lireMeteoMensuelle(champ(projet, "meteo"));
  const calc::JourneeType j = calc::journee(meteo, m);
  for (std::size_t h = 0; h < 24; ++h) p.g[h] = j[h].G;
  const double ppv = nombre(champ(champ(R, "chaines"), "ppv"), 0);
  // The fallback takes kWp from the strings' ppv in W, else the proposal's kwc, times GHI and a
  // 0.8 ratio.
  const double kwc = ppv > 0 ? ppv / 1000 : nombre(champ(champ(R, "prop"), "kwc"), 0);
  p.parJour = kwc * meteo.ghi[static_cast<std::size_t>(m)] * 0.8 * 1000;
  return p;
}

// Reads digits from i and advances it; returns -1 with i unchanged when no digit is there.
int entierDe(std::string_view t, std::size_t& i) {
  int v = 0;
  bool chiffre = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') v = v * 10 + (t[i++] - '0'), chiffre = true;
  return chiffre ? v : -1;
}

}  // namespace

// Each "a-b" window covers [a, b); when a > b it wraps midnight, so "22-2" covers 22, 23, 0 and 1.
// Pieces without a dash and second number are skipped; an empty text gives false.
bool dansCoupure(std::string_view coupures, int h) {
  std::size_t i = 0;
  while (i < coupures.size()) {
    while (i < coupures.size() && (coupures[i] < '0' || coupures[i] > '9')) ++i;
    const int a = entierDe(coupures, i);
    while (i < coupures.size() && coupures[i] == ' ') ++i;
    if (a < 0 || i >= coupures.size() || coupures[i] != '-') continue;
    ++i;
    while (i < coupures.size() && coupures[i] == ' ') ++i;
    const int b = entierDe(coupures, i);
    if (b < 0) continue;
    if (a <= b ? (h >= a && h < b) : (h >= a || h < b)) return true;
  }
  return false;
}

bool reseauPresent(const Json& projet, int h) {
  const std::string_view s = texte(champ(projet, "systeme"));
  // These system types never have the grid; others use "18-23" as cut window when coupures is
  // absent.
  if (s == "autonome" || s == "telecom" || s == "lampadaire" || s == "pompage") return false;
  return !dansCoupure(texte(champ(projet, "coupures"), "18-23"), h);
}

// Every call starts the bank at 60 % of capacity; the floor is C × (1 − dod).
ResultatJour simulerJours(const EntreeJour& e, int jours) {
  ResultatJour r;
  const double C = e.capacite;
  const double plancher = C * (1 - e.dod);
  double charge = 0.6 * C, decharge = 0;
  jours = std::max(1, jours);
  for (int d = 0; d < jours; ++d) {
    // Earlier days only settle the state of charge; socMin and the discharge span all days, but
    // hours and totals come from the last day.
    const bool dernier = d == jours - 1;
    for (std::size_t h = 0; h < 24; ++h) {
      HeureSimulee x;
      x.pv = e.pv[h];
      x.conso = e.conso[h];
      const double bilan = x.pv - x.conso;
      if (bilan >= 0) {
        // Surplus is taken up to 98 % of capacity and stored at 96 %: a 1 kWh bank at 60 % takes
        // 380 of 900 W, loses 520.
        const double accepte = std::max(0.0, std::min(bilan, 0.98 * C - charge));
        charge += accepte * 0.96;
        x.perdu = bilan - accepte;
      } else if (e.reseau[h]) {
        x.reseau = -bilan;
      } else {
        // The bank gives down to its floor; the remainder goes to the generator if present, else
        // is unserved.
        const double pris = std::min(-bilan, std::max(0.0, charge - plancher));
        charge -= pris;
        decharge += pris;
        const double reste = -bilan - pris;
        (e.groupe ? x.groupe : x.nonServi) = reste;
      }
      x.soc = C > 0 ? charge / C : 0;
      r.socMin = std::min(r.socMin, x.soc);
      if (!dernier) continue;
      r.heures[h] = x;
      r.totaux.pv += x.pv, r.totaux.conso += x.conso, r.totaux.reseau += x.reseau;
      r.totaux.groupe += x.groupe, r.totaux.nonServi += x.nonServi, r.totaux.perdu += x.perdu;
      r.totaux.soc = x.soc;
    }
  }
  r.profondeur = C > 0 ? decharge / jours / C : 0;
  // Mean daily depth over dod (dod at least 0.1), at least 0.2, × 365: 0.033 ÷ 0.5 gives 0.2, so
  // 73.
  r.cyclesAn = js::round(std::max(0.2, r.profondeur / std::max(0.1, e.dod)) * 365);
  double conso = 0;
  for (double c : e.conso) conso += c;
  // Hours the usable energy covers the mean load: 2400 × 0.5 ÷ 100 = 12.
  r.autonomieH = conso > 0 ? C * e.dod / (conso / 24) : 0;
  return r;
}

Json simuler(const Json& projet, const Json& R, const OptionsSimulation& o) {
  const cablage::Materiel mat = cablage::lireMateriel(projet, R);
  const int m = std::clamp(o.m, 0, 11);
  EntreeJour e;
  const Production p = production(projet, R, m);
  double somme = 0;
  for (double g : p.g) somme += g;
  // Efficiency defaults to 93 %.
  const double rend = (mat.ond.is_object() ? nombre(champ(mat.ond, "rend"), 93) : 93) / 100;
  for (std::size_t h = 0; h < 24; ++h) {
    // The day's energy follows the G shape, times efficiency, and 35 % on rainy days; no sun gives
    // zero PV.
    e.pv[h] = somme > 0 ? p.parJour * p.g[h] / somme * rend * (o.pluie ? 0.35 : 1) : 0;
    e.reseau[h] = reseauPresent(projet, static_cast<int>(h));
  }
  e.conso = profilCharge(projet);
  if (mat.bat.is_object()) {
    // kWh per battery × series count × parallel count.
    e.capacite = nombre(champ(mat.bat, "kwh"), 0) * 1000 * mat.nbS * mat.nbP;
    e.dod = dim::dodEta(projet, mat.bat).dod;
  }
  e.groupe = nombre(champ(champ(projet, "groupe"), "kva"), 0) > 0;
  OptionsSimulation effectives = o;
  // The written month is the clamped one.
  effectives.m = m;
  return versJson(simulerJours(e, o.jours), e, effectives);
}

Json versJson(const ResultatJour& r, const EntreeJour& e, const OptionsSimulation& o) {
  const auto heure = [](const HeureSimulee& x) {
    return Json{{"pv", x.pv},         {"conso", x.conso},       {"soc", x.soc},   {"reseau", x.reseau},
                {"groupe", x.groupe}, {"nonServi", x.nonServi}, {"perdu", x.perdu}};
  };
  Json heures = Json::array();
  for (std::size_t h = 0; h < 24; ++h) {
    Json x = heure(r.heures[h]);
    x["h"] = h;
    heures.push_back(std::move(x));
  }
  return {{"m", o.m},
          {"jours", std::max(1, o.jours)},
          {"pluie", o.pluie},
          {"capacite", e.capacite},
          {"dod", e.dod},
          {"heures", std::move(heures)},
          {"totaux", heure(r.totaux)},
          {"socMin", r.socMin},
          {"profondeur", r.profondeur},
          {"cyclesAn", r.cyclesAn},
          {"autonomieH", r.autonomieH}};
}

}  // namespace tessaro::jour
