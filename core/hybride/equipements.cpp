/*
 * Builds the `Batterie` and `Groupe` models that the hourly dispatch uses, from a project's
 * settings, its sizing results and the built-in catalogue. It also gives the generator's fuel use
 * at a given output. For most fields a value in the project's "hybride" settings wins over the
 * equipment record, which wins over a fixed default. `ecrireBatterie`/`lireBatterie` and
 * `ecrireGroupe`/`lireGroupe` write and read the same field names, so a simulation can be given
 * overrides on top of a base model.
 */
#include "hybride/equipements.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "commun/js.h"
#include "data/donnees.h"

namespace tessaro::hybride {

namespace {

const Json& reglages(const Json& projet) { return champ(projet, "hybride"); }

// A setting in % as a fraction, or `defaut` (already a fraction) when absent.
double pourcent(const Json& v, double defaut) { return v.is_number() ? nombre(v, 0) / 100 : defaut; }

// A non-empty object from the results wins. Otherwise the id is looked up in the built-in data,
// and failing that, a static empty Json is returned so the caller always gets a valid reference.
const Json& enregistrement(const Json& objet, std::string_view id) {
  static const Json aucun;
  if (objet.is_object() && !objet.empty()) return objet;
  const Json* r = id.empty() ? nullptr : donnees::trouver(donnees::integrees(), id);
  return r ? *r : aucun;
}

double energieModule(const Json& b) {
  const double kwh = nombre(champ(b, "kwh"), 0);
  // Without a kwh field, energy is volts × amp-hours / 1000.
  return kwh > 0 ? kwh : nombre(champ(b, "u"), 0) * nombre(champ(b, "ah"), 0) / 1000;
}

Batterie eclairage(const Json& projet, const Json& resultats) {
  const Json& l = champ(projet, "lampadaire");
  const Json& lamp = champ(resultats, "lamp");
  const double w = nombre(champ(l, "w"), 40), h = nombre(champ(l, "h"), 12), a = nombre(champ(l, "autonomie"), 3);
  // Ah is sized from lamp watts, hours per night and days of autonomy, over 0.8 and 12.8 V,
  // rounded up to 10 Ah. Defaults: 40·12·3 = 1440 Wh → 1800 → 140.6 Ah → 150 Ah.
  const double ahCalcule = std::ceil(w * h * a / 0.8 / 12.8 / 10) * 10;
  const double ah = nombre(champ(lamp, "ah"), ahCalcule);
  const double nb = nombre(champ(l, "nb"), 1);
  Batterie b;
  // For example, 150 Ah × 12.8 V = 1.92 kWh per lamp, times the number of lamps.
  b.kwh = ah * 12.8 / 1000 * nb;
  // Infinite converter power leaves crate 1 as the only limit on battery power.
  b.pcs = std::numeric_limits<double>::infinity();
  b.crate = 1;
  b.etaCh = b.etaDis = 0.98;
  b.rendCycle = 0.96;
  b.socMinReseau = b.socMinSecours = 0.2;
  b.cycles = 3000;
  b.dodCycles = 0.8;
  b.eol = 0.7;
  b.calendaire = 2;
  b.modele = "LiFePO4 12,8 V " + js::nombreFrCourt(ah) + " Ah × " + js::nombreFrCourt(nb);
  return b;
}

}  // namespace

// The street-light system takes its own fixed battery model. For the others, capacity comes from
// the kwh setting, else the installed storage in the results (in Wh), else the module energy ×
// series count × parallel strings. A cabinet record already holds its series. nbP defaults to 0,
// so with no other source the capacity is 0.
Batterie batterie(const Json& projet, const Json& resultats) {
  if (texte(champ(projet, "systeme")) == "lampadaire") return eclairage(projet, resultats);
  const Json& h = reglages(projet);
  const Json& materiel = champ(projet, "materiel");
  const Json& rec = enregistrement(champ(resultats, "bat"), texte(champ(materiel, "batterie")));
  const bool armoire = booleen(champ(rec, "armoire"), false);
  const double nbS = std::max(1.0, nombre(champ(materiel, "nbS"), 1));
  const double nbP = std::max(0.0, nombre(champ(materiel, "nbP"), 0));
  Batterie b;
  const double inst = nombre(champ(champ(resultats, "stockage"), "inst"), 0) / 1000;
  b.kwh = nombre(champ(h, "kwh"), inst > 0 ? inst : energieModule(rec) * (armoire ? 1 : nbS) * nbP);
  b.kwh = std::max(0.0, b.kwh);

  const Json& groupeOnd = champ(resultats, "ond");
  const Json& unite = champ(groupeOnd, "unite");
  const Json& ond = unite.is_object() ? unite : enregistrement(groupeOnd, texte(champ(materiel, "onduleur")));
  // A unit from the results carries its own unit count; a catalogue inverter uses the project's
  // nOnd, at least 1.
  const double nOnd = unite.is_object() ? nombre(champ(groupeOnd, "nUnites"), 1) : std::max(1.0, nombre(champ(materiel, "nOnd"), 1));
  const std::string_view genre = texte(champ(ond, "kind"));
  const double pcsArmoire = nombre(champ(champ(rec, "pcs"), "pac"), 0);
  if (champ(h, "pcs").is_number()) {
    b.pcs = nombre(champ(h, "pcs"), 0);
  } else if (armoire && pcsArmoire > 0) {
    // The number of cabinets is the capacity over one cabinet's energy, rounded, at least 1. For
    // example, 30 kWh of 15 kWh cabinets rated 10,000 W gives 2 × 10 = 20 kW.
    const double kwhArmoire = energieModule(rec);
    const double armoires = std::max(1.0, kwhArmoire > 0 ? js::round(b.kwh / kwhArmoire) : 1);
    b.pcs = pcsArmoire / 1000 * armoires;
  } else if ((genre == "hybride" || genre == "autonome") && nombre(champ(ond, "pac"), 0) > 0) {
    b.pcs = nombre(champ(ond, "pac"), 0) * nOnd / 1000;
  } else if (std::max(nombre(champ(rec, "idech"), 0), nombre(champ(rec, "ich"), 0)) > 0) {
    // Otherwise the power comes from the record's larger charge or discharge current × its
    // voltage, per parallel string. With no data at all, the fallback is capacity / 2.
    b.pcs = std::max(nombre(champ(rec, "idech"), 0), nombre(champ(rec, "ich"), 0)) * nombre(champ(rec, "u"), 0) /
            1000 * std::max(1.0, nbP);
  } else {
    b.pcs = b.kwh / 2;
  }
  const double rendBat = nombre(champ(rec, "rend"), 0);
  // The cycle efficiency comes from the setting in %, else the record's efficiency derated by
  // 0.97, else 0.913.
  b.rendCycle = champ(h, "rendCycle").is_number() ? nombre(champ(h, "rendCycle"), 0) / 100
                : rendBat > 0                     ? rendBat / 100 * 0.97
                                                  : 0.913;
  // Charge and discharge share the square root, so their product is the round trip. For example,
  // 0.913 gives about 0.955 each.
  b.etaCh = b.etaDis = std::sqrt(b.rendCycle);
  const double dod = pourcent(champ(h, "dod"), pourcent(champ(rec, "dod"), 0.9));
  b.crate = 0.5;
  b.socMinReseau = pourcent(champ(h, "socReserve"), 0.3);
  // By default the outage floor is 1 − depth of discharge, at least 0.05. For example, a dod of 90
  // % gives 0.1.
  b.socMinSecours = pourcent(champ(h, "socMinSecours"), std::max(0.05, 1 - dod));
  b.cycles = nombre(champ(rec, "cycles"), 6000);
  // The depth behind the cycle rating is read from the record only; the project's dod setting does
  // not change it.
  b.dodCycles = pourcent(champ(rec, "dodCycles"), pourcent(champ(rec, "dod"), 0.9));
  b.eol = pourcent(champ(h, "eol"), 0.7);
  b.calendaire = nombre(champ(h, "calendaire"), 1.5);
  const std::string fab(texte(champ(rec, "fab"))), mod(texte(champ(rec, "mod")));
  // Manufacturer and model are joined with a space when both are present; otherwise whichever one
  // exists is used.
  b.modele = fab.empty() ? mod : mod.empty() ? fab : fab + " " + mod;
  return b;
}

Groupe groupe(const Json& projet) {
  const Json& h = reglages(projet);
  const Json& gp = champ(projet, "groupe");
  Groupe g;
  g.kva = std::max(0.0, nombre(champ(h, "geKva"), nombre(champ(gp, "kva"), 0)));
  // At least one unit. Fractional counts are truncated.
  g.n = static_cast<int>(std::max(1.0, nombre(champ(h, "geNombre"), nombre(champ(gp, "n"), 1))));
  // For example, 5 kVA × 0.8 × 1 = 4 kW.
  g.kw = g.kva * 0.8 * g.n;
  g.chargeMin = pourcent(champ(h, "geChargeMin"), 0.3);
  g.dureeMin = nombre(champ(h, "geDureeMin"), 1);
  g.socDemarrage = pourcent(champ(h, "geSocDemarrage"), 0.3);
  g.socArret = pourcent(champ(h, "geSocArret"), 0.8);
  // Any value other than "suivi", including an absent one, becomes "charge".
  g.strategie = texte(champ(h, "geStrategie")) == "suivi" ? "suivi" : "charge";
  const Json& c = champ(h, "geCourbe");
  // A curve is only kept with exactly four points; otherwise it stays empty and `litres` uses the
  // formula.
  if (c.is_array() && c.size() == 4) {
    for (const Json& v : c) g.courbe.push_back(nombre(v, 0));
  }
  g.prixL = nombre(champ(champ(projet, "eco"), "carburant"), 1.4);
  g.maintH = nombre(champ(h, "geMaintH"), 0.5);
  return g;
}

double litres(const Groupe& g, double p) {
  // Zero, negative or NaN output burns nothing.
  if (!(p > 0)) return 0;
  if (g.courbe.size() == 4 && g.kw > 0) {
    const double x = p / g.kw;
    if (x <= 0.25) return g.courbe[0];
    if (x > 1) return g.courbe[3] * x;
    // The segment index is capped at 2, so full load uses the last segment with t = 1. For
    // example, kw 10 and p 6.25 give x 0.625, i 1, t 0.5, so the result lies halfway between
    // courbe[1] and courbe[2].
    const int i = std::min(2, static_cast<int>((x - 0.25) / 0.25));
    const double t = (x - 0.25 - 0.25 * i) / 0.25;
    return g.courbe[i] + (g.courbe[i + 1] - g.courbe[i]) * t;
  }
  // For example, 10 kW at 5 kW gives 0.8415 + 1.23 = 2.0715 L/h.
  return 0.08415 * g.kw + 0.246 * p;
}

Json ecrireBatterie(const Batterie& b) {
  // An unlimited converter is written as null; `lireBatterie` reads an explicit null back as
  // infinite.
  return {{"kwh", b.kwh},
          {"pcs", std::isfinite(b.pcs) ? Json(b.pcs) : Json()},
          {"crate", b.crate},
          {"etaCh", b.etaCh},
          {"etaDis", b.etaDis},
          {"rendCycle", b.rendCycle},
          {"socMax", b.socMax},
          {"socMinReseau", b.socMinReseau},
          {"socMinSecours", b.socMinSecours},
          {"cycles", b.cycles},
          {"dodCycles", b.dodCycles},
          {"eol", b.eol},
          {"calendaire", b.calendaire},
          {"modele", b.modele}};
}

Json ecrireGroupe(const Groupe& g) {
  return {{"kw", g.kw},
          {"kva", g.kva},
          {"n", g.n},
          {"chargeMin", g.chargeMin},
          {"dureeMin", g.dureeMin},
          {"socDemarrage", g.socDemarrage},
          {"socArret", g.socArret},
          {"strategie", g.strategie},
          {"courbe", g.courbe.empty() ? Json() : Json(g.courbe)},
          {"prixL", g.prixL},
          {"maintH", g.maintH}};
}

Batterie lireBatterie(const Json& j, Batterie b) {
  if (!j.is_object()) return b;
  b.kwh = std::max(0.0, nombre(champ(j, "kwh"), b.kwh));
  const Json& pcs = champ(j, "pcs");
  // An absent pcs keeps the base value, while a present null means unlimited. socMax is never read
  // back.
  if (pcs.is_number()) b.pcs = nombre(pcs, b.pcs);
  else if (pcs.is_null() && j.contains("pcs")) b.pcs = std::numeric_limits<double>::infinity();
  b.crate = nombre(champ(j, "crate"), b.crate);
  b.etaCh = nombre(champ(j, "etaCh"), b.etaCh);
  b.etaDis = nombre(champ(j, "etaDis"), b.etaDis);
  b.rendCycle = nombre(champ(j, "rendCycle"), b.rendCycle);
  b.socMinReseau = nombre(champ(j, "socMinReseau"), b.socMinReseau);
  b.socMinSecours = nombre(champ(j, "socMinSecours"), b.socMinSecours);
  b.cycles = nombre(champ(j, "cycles"), b.cycles);
  b.dodCycles = nombre(champ(j, "dodCycles"), b.dodCycles);
  b.eol = nombre(champ(j, "eol"), b.eol);
  b.calendaire = nombre(champ(j, "calendaire"), b.calendaire);
  if (champ(j, "modele").is_string()) b.modele = std::string(texte(champ(j, "modele")));
  return b;
}

Groupe lireGroupe(const Json& j, Groupe g) {
  if (!j.is_object()) return g;
  g.kva = nombre(champ(j, "kva"), g.kva);
  g.n = static_cast<int>(nombre(champ(j, "n"), g.n));
  // Without an explicit kw, the power is recomputed from the kva and n just read, so the base's kw
  // does not survive.
  g.kw = nombre(champ(j, "kw"), g.kva * 0.8 * g.n);
  g.chargeMin = nombre(champ(j, "chargeMin"), g.chargeMin);
  g.dureeMin = nombre(champ(j, "dureeMin"), g.dureeMin);
  g.socDemarrage = nombre(champ(j, "socDemarrage"), g.socDemarrage);
  g.socArret = nombre(champ(j, "socArret"), g.socArret);
  if (champ(j, "strategie").is_string()) g.strategie = texte(champ(j, "strategie")) == "suivi" ? "suivi" : "charge";
  const Json& c = champ(j, "courbe");
  if (c.is_array() && c.size() == 4) {
    g.courbe.clear();
    for (const Json& v : c) g.courbe.push_back(nombre(v, 0));
  }
  g.prixL = nombre(champ(j, "prixL"), g.prixL);
  g.maintH = nombre(champ(j, "maintH"), g.maintH);
  return g;
}

}  // namespace tessaro::hybride
