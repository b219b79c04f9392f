/*
 * Works out how much energy a battery bank must deliver, which depth of discharge and efficiency
 * apply to it, and how an installed bank compares with that need. dodEta takes its fractions from
 * project overrides or from the battery record. demande takes the energy from hours of load, from
 * the system type, or from a per-night figure. stockageBilan combines both into a JSON balance
 * with a text formula.
 */
#include "dim/stockage.h"

#include <algorithm>

namespace tessaro::dim {

namespace {
double fraction(double pourcent) { return pourcent / 100; }
}  // namespace

double dodBatterie(const Json& batterie) { return fraction(num(batterie, "dod", 90)); }

DodEta dodEta(const Json& projet, const Json& batterie) {
  DodEta r;
  const Json& hyp = champ(projet, "msHyp");
  const Json& crit = champ(projet, "crit");
  r.dod = dodBatterie(batterie);
  // The assignments run in order and each later one wins. The order is the battery's own value,
  // then the tender criterion when the criteria are active, then msHyp.dod. Example: battery 80,
  // active batDod 70, msHyp.dod 60 gives 0.60.
  if (booleen(champ(crit, "actif"), false) && num(crit, "batDod") > 0) r.dod = fraction(num(crit, "batDod"));
  if (num(hyp, "dod") > 0) r.dod = fraction(num(hyp, "dod"));
  if (num(hyp, "rend") > 0) {
    r.eta = fraction(num(hyp, "rend"));
    r.etaSaisi = true;
  } else {
    // With no entered efficiency, a 95 % battery gives 0.93 × 0.95 = 0.8835.
    r.eta = 0.93 * fraction(num(batterie, "rend", 95));
  }
  return r;
}

Demande demande(const Json& projet, const Besoins& b) {
  Demande d;
  const std::string systeme = txt(projet, "systeme");
  const Json& heures = champ(projet, "autonomieH");
  if (heures.is_number()) {
    d.parH = true;
    d.autonomie = nombre(heures, 0);
    // An entered msKw takes precedence; otherwise the simultaneous power, held in W, is turned
    // into kW.
    d.kw = num(projet, "msKw") > 0 ? num(projet, "msKw") : b.Psimult / 1000;
    // Values are in Wh, so 2 kW over 5 h gives 10000 Wh. Eref is the same load held for a full
    // day.
    d.Edem = d.kw * d.autonomie * 1000;
    d.Eref = d.kw * 24 * 1000;
    d.srcE = "charge " + nf0(d.kw) + " kW × " + nf0(d.autonomie) + " h";
  } else {
    // Autonomy here is counted in days and never falls below half a day.
    d.autonomie = std::max(0.5, num(projet, "autonomie", 1));
    if (systeme == "secours") {
      // The outage share of a day is capped at 1, so the default 8 h gives Eprio / 3.
      d.Eref = b.Eprio * std::min(1.0, num(projet, "coupureH", 8) / 24);
      d.srcE = "charges prioritaires pendant la coupure";
    } else if (systeme == "hybride") {
      d.Eref = std::max(b.Enuit, 0.5 * b.Ejour);
      d.srcE = "max(énergie de nuit, 50 % du jour)";
    } else {
      d.Eref = b.Ejour;
      d.srcE = "énergie journalière";
    }
    d.Edem = d.Eref * d.autonomie;
    d.srcE += " × " + nf0(d.autonomie) + " j";
  }
  // An entered per-night energy replaces Edem from either branch, but leaves Eref and the autonomy
  // as they were.
  if (num(projet, "msKwhNuit") > 0) {
    d.Edem = num(projet, "msKwhNuit") * 1000;
    d.srcE = "énergie à stocker par nuit " + nf0(num(projet, "msKwhNuit")) + " kWh";
  }
  return d;
}

Json stockageBilan(const Json& projet, const Besoins& b, const Json& batterie, int nbS, int nbP) {
  const DodEta de = dodEta(projet, batterie);
  const Demande d = demande(projet, b);
  const bool armoire = booleen(champ(batterie, "armoire"), false);
  // For a cabinet, nbS does not multiply the capacity; only the parallel count nbP does.
  const double inst = num(batterie, "kwh") * 1000 * (armoire ? 1 : nbS) * nbP;
  // Example: 10000 Wh with dod 0.9 and eta 0.8835 needs 10000 / 0.795 ≈ 12576 Wh nominal.
  const double cmin = d.Edem / (de.dod * de.eta);
  const double utile = inst * de.dod * de.eta;
  // The margin is a percentage above the demand, and is set to 0 when there is no demand so that
  // nothing is divided by zero.
  const double marge = d.Edem > 0 ? (utile / d.Edem - 1) * 100 : 0;
  Json an = {{"E", d.Edem},       {"dod", de.dod},     {"eta", de.eta},
             {"Cmin", cmin},      {"inst", inst},      {"Eutile", utile},
             {"txt", "C ≥ " + nf0(d.Edem) + " / (" + nfx(de.dod, 2) + " × " + nfx(de.eta, 3) + ") = " +
                         nf0(cmin) + " Wh ; installé " + nf0(inst) + " Wh"}};
  return {{"parH", d.parH},
          {"auto", d.autonomie},
          {"unite", d.parH ? "h" : "j"},
          {"kw", d.kw},
          {"Eref", d.Eref},
          {"Edem", d.Edem},
          {"dod", de.dod},
          {"eta", de.eta},
          {"etaSaisi", de.etaSaisi},
          {"Cmin", cmin},
          {"inst", inst},
          {"Eutile", utile},
          {"marge", marge},
          {"ok", utile >= d.Edem},
          {"b", batterie},
          {"srcE", d.srcE},
          {"formule", "C ≥ E / (DoD × η) ; énergie utile = C installée × DoD × η"},
          {"an", std::move(an)}};
}

}  // namespace tessaro::dim
