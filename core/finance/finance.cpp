/*
 * Computes a project's economics from JSON records. Parameters come from the project's `eco`
 * record, or from a flat record, over USD defaults scaled by the exchange rate. The investment
 * comes from a priced bill of materials or an indicative estimate. Yearly flows built from two
 * `Annee` totals give the NPV, IRR, paybacks, net present cost and cost of energy. The first-year
 * gain from `flux` feeds the monthly margins of `financement`, and the `ecrire*` functions turn
 * each result back into JSON.
 */
#include "finance/finance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "commun/js.h"
#include "commun/maths.h"
#include "data/prix.h"

namespace tessaro::finance {

namespace {

// A number, or a text that reads wholly as one; else `defaut` (empty, missing, mistyped, NaN).
double valeurOu(const Json& v, double defaut) {
  // A numeric JSON value is used as is unless it is infinite or NaN, which fall back to `defaut`.
  if (v.is_number()) {
    const double x = v.get<double>();
    return std::isfinite(x) ? x : defaut;
  }
  const std::string_view t = texte(v);
  // Leading blanks are skipped, so " 2.5 " reads as 2.5; a text that is empty or only blanks takes
  // the default.
  const std::size_t debut = t.find_first_not_of(" \t");
  if (debut == std::string_view::npos) return defaut;
  // Copied into a std::string because strtod needs a null-terminated buffer and a string_view
  // gives no such guarantee.
  const std::string s(t.substr(debut));
  char* fin = nullptr;
  const double x = std::strtod(s.c_str(), &fin);
  while (*fin == ' ' || *fin == '\t') ++fin;
  // `fin` still at the start means nothing parsed ("abc"); any non-blank character left after the
  // number ("12x") rejects the whole text; an overflow to infinity also falls back.
  return (fin == s.c_str() || *fin != '\0' || !std::isfinite(x)) ? defaut : x;
}

// Each field's current value is its own default, so {"taux": 10} changes only the rate and keeps
// the duration and down payment.
void lirePret(const Json& v, Pret& p) {
  p.taux = valeurOu(champ(v, "taux"), p.taux);
  p.duree = valeurOu(champ(v, "duree"), p.duree);
  p.apport = valeurOu(champ(v, "apport"), p.apport);
}

void lireLeasing(const Json& v, Leasing& l) {
  l.taux = valeurOu(champ(v, "taux"), l.taux);
  l.duree = valeurOu(champ(v, "duree"), l.duree);
  l.residuel = valeurOu(champ(v, "residuel"), l.residuel);
}

// The members read from the same key in `fin` and in a flat record.
void lireCommuns(const Json& r, Parametres& f) {
  // Reads into the member with its present value as the fallback, so absent keys leave defaults or
  // earlier values untouched.
  const auto lire = [&r](const char* cle, double& x) { x = valeurOu(champ(r, cle), x); };
  lire("hausseTarif", f.hausseTarif);
  lire("hausseCarb", f.hausseCarb);
  lire("taux", f.taux);
  lire("inflation", f.inflation);
  lire("entretien", f.entretien);
  lire("duree", f.duree);
  lire("rachat", f.rachat);
  lire("hausseRachat", f.hausseRachat);
  lire("subvention", f.subvention);
  lire("prixBatKwh", f.prixBatKwh);
  lire("prixOndKw", f.prixOndKw);
  lire("vieOnd", f.vieOnd);
  lire("croissance", f.croissance);
  lire("co2Reseau", f.co2Reseau);
  lire("co2Pv", f.co2Pv);
  lire("maintH", f.maintH);
  lire("coutDefaillance", f.coutDefaillance);
  // The currency, grid price and fuel price are not read here because their keys differ between
  // `eco` (devise, snel) and the flat record (devise, tarif).
  lirePret(champ(r, "pret1"), f.pret1);
  lirePret(champ(r, "pret2"), f.pret2);
  lireLeasing(champ(r, "leasing"), f.leasing);
}

void lireDevise(const Json& v, Parametres& f) {
  const std::string_view d = texte(v);
  // An empty currency text keeps the current one, "USD" by default.
  if (!d.empty()) f.devise = std::string(d);
}

// Growth factor of year y (from 1) at a yearly rate in %.
double facteur(double pourcent, int y) { return maths::pow(1 + pourcent / 100, y - 1); }

// An absent value is written as JSON null.
Json optionnel(const std::optional<double>& x) { return x ? Json(*x) : Json(nullptr); }

}  // namespace

// USD, or an empty currency, gives 1 whatever rate is typed; another currency gives its rate only
// when it is positive. For example "EUR" with tauxChange "0.9" gives 0.9, and "EUR" with no rate
// gives 1, so the prices stay in USD.
double tauxChange(const Json& projet) {
  const Json& eco = champ(projet, "eco");
  const std::string_view devise = texte(champ(eco, "devise"), "USD");
  if (devise.empty() || devise == "USD") return 1;
  const double taux = valeurOu(champ(eco, "tauxChange"), 0);
  return taux > 0 ? taux : 1;
}

std::optional<std::string> noteDevise(const Json& projet) {
  const std::string devise(texte(champ(champ(projet, "eco"), "devise"), "USD"));
  if (devise.empty() || devise == "USD") return std::nullopt;
  const double taux = tauxChange(projet);
  // The raw rate is read again because tauxChange returns 1 both for a typed rate of 1 and for no
  // rate, and only the raw value tells the two notes apart.
  if (valeurOu(champ(champ(projet, "eco"), "tauxChange"), 0) > 0)
    return "Prix indicatifs convertis de l'USD au taux 1 USD = " + js::nombreFrCourt(taux, 6) + " " + devise + ".";
  return "Prix indicatifs en USD (aucun taux de change saisi pour " + devise +
         ") : valeurs par défaut des tarifs, du carburant, des remplacements et de l'investissement à convertir.";
}

// The money defaults are scaled before the project's values are read, so a typed value is taken as
// already in the project's currency and is not scaled again. With a rate of 2000, the grid price
// default 0.12 becomes 240 unless `eco.snel` is set.
Parametres par(const Json& projet) {
  Parametres f;
  const double k = tauxChange(projet);
  f.tarif *= k;
  f.carburant *= k;
  f.prixBatKwh *= k;
  f.prixOndKw *= k;
  f.maintH *= k;
  f.coutDefaillance *= k;
  const Json& eco = champ(projet, "eco");
  lireDevise(champ(eco, "devise"), f);
  f.tarif = valeurOu(champ(eco, "snel"), f.tarif);
  f.carburant = valeurOu(champ(eco, "carburant"), f.carburant);
  lireCommuns(champ(eco, "fin"), f);
  return f;
}

// No exchange rate is applied: a flat record already holds final amounts, such as those written by
// ecrireParametres.
Parametres lireParametres(const Json& r) {
  Parametres f;
  lireDevise(champ(r, "devise"), f);
  f.tarif = valeurOu(champ(r, "tarif"), f.tarif);
  f.carburant = valeurOu(champ(r, "carburant"), f.carburant);
  lireCommuns(r, f);
  return f;
}

// The keys are those read by lireParametres and lireCommuns, so writing and reading back gives the
// same parameters.
Json ecrireParametres(const Parametres& f) {
  const auto pret = [](const Pret& p) { return Json{{"taux", p.taux}, {"duree", p.duree}, {"apport", p.apport}}; };
  return Json{{"devise", f.devise},
              {"tarif", f.tarif},
              {"hausseTarif", f.hausseTarif},
              {"carburant", f.carburant},
              {"hausseCarb", f.hausseCarb},
              {"taux", f.taux},
              {"inflation", f.inflation},
              {"entretien", f.entretien},
              {"duree", f.duree},
              {"rachat", f.rachat},
              {"hausseRachat", f.hausseRachat},
              {"subvention", f.subvention},
              {"prixBatKwh", f.prixBatKwh},
              {"prixOndKw", f.prixOndKw},
              {"vieOnd", f.vieOnd},
              {"croissance", f.croissance},
              {"co2Reseau", f.co2Reseau},
              {"co2Pv", f.co2Pv},
              {"pret1", pret(f.pret1)},
              {"pret2", pret(f.pret2)},
              {"leasing", {{"taux", f.leasing.taux}, {"duree", f.leasing.duree}, {"residuel", f.leasing.residuel}}},
              {"maintH", f.maintH},
              {"coutDefaillance", f.coutDefaillance}};
}

double npv(const double* flows, std::size_t n, double rate) {
  // `actualisation` holds (1 + rate)^y, built by repeated multiplication. For {−1000, 500, 500,
  // 500} at 0.10 the sum is 243.426. An empty series gives 0.
  double somme = 0, actualisation = 1;
  for (std::size_t y = 0; y < n; ++y) {
    somme += flows[y] / actualisation;
    actualisation *= 1 + rate;
  }
  return somme;
}

std::optional<double> irr(const double* flows, std::size_t n) {
  double bas = -0.99, haut = 1;
  const double vBas = npv(flows, n, bas), vHaut = npv(flows, n, haut);
  // Signs compared rather than multiplied: the NPV at −99 % can be huge. NaN never changes sign.
  const bool changeDeSigne = (vBas <= 0 && vHaut >= 0) || (vBas >= 0 && vHaut <= 0);
  // NPVs of zero at both ends have no single root to bracket.
  if (!changeDeSigne || (vBas == 0 && vHaut == 0)) return std::nullopt;
  // Records which way the NPV runs across the interval, so that each step can keep the root
  // between `bas` and `haut`.
  const bool croissante = vBas < vHaut;
  for (int pas = 0; pas < 100; ++pas) {
    const double milieu = (bas + haut) / 2;
    const double v = npv(flows, n, milieu);
    // A midpoint NPV with the same sign as the low end moves the low bound; otherwise the high
    // bound moves. 100 halvings of the 1.99-wide interval go below double precision. {−100, 110}
    // converges to 0.10.
    if ((v < 0) == croissante) bas = milieu; else haut = milieu;
  }
  return (bas + haut) / 2;
}

double annuite(double capital, double tauxAnnuel, double annees) {
  const double i = tauxAnnuel / 1200, n = annees * 12;
  // No months gives no payment. At 0 % the capital is split evenly: 1200 over one year gives 100 a
  // month.
  if (n <= 0) return 0;
  if (i == 0) return capital / n;
  // For example 10000 at 15 % over 5 years: i = 0.0125, n = 60, giving 237.8993 a month.
  return capital * i / (1 - maths::pow(1 + i, -n));
}

PrixLigne prixLigne(const Json& projet, const Json& R, const Json& ligne) {
  const std::string nom(texte(champ(ligne, "nom")));
  // Looked up in `eco.prix` by the line's exact name. A typed price is not converted, because it
  // is already in the project's currency.
  const double saisi = valeurOu(champ(champ(champ(projet, "eco"), "prix"), nom), 0);
  if (saisi != 0) return {saisi, "saisi"};
  // Library and indicative prices are in USD: converted with the project's exchange rate when one is set.
  const double taux = tauxChange(projet);
  const Json& ond = champ(R, "ond");
  // The inverter record is `ond.unite` when that is an object, else `ond` itself. The records are
  // tried in the order pan, ond, bat, reg, and the first match wins.
  for (const Json* fiche : {&champ(R, "pan"), champ(ond, "unite").is_object() ? &champ(ond, "unite") : &ond,
                            &champ(R, "bat"), &champ(R, "reg")}) {
    const double p = nombre(champ(*fiche, "prix"), 0);
    const std::string_view mod = texte(champ(*fiche, "mod"));
    // A match needs a positive price and a non-empty model name that appears inside the line name.
    if (p > 0 && !mod.empty() && nom.find(mod) != std::string::npos) return {p * taux, "fiche"};
  }
  const double indicatif = prix::prixIndicatif(nom, texte(champ(ligne, "dim")));
  if (indicatif > 0) return {indicatif * taux, "indicatif"};
  // With no price found, the default PrixLigne is returned: price 0, source "aucun".
  return {};
}

Chiffrage chiffrer(const Json& projet, const Json& resultats) {
  Chiffrage c;
  const Json& lignes = champ(resultats, "nomenclature");
  // A missing or non-array bill of materials leaves zero lines, so only the lump sums count.
  if (lignes.is_array()) {
    for (const Json& ligne : lignes) {
      const PrixLigne p = prixLigne(projet, resultats, ligne);
      ++c.lignes;
      // A line with no positive price is counted as unpriced; a missing quantity counts as 0.
      if (p.prix <= 0) ++c.sansPrix;
      c.materiel += p.prix * valeurOu(champ(ligne, "q"), 0);
    }
  }
  const Json& eco = champ(projet, "eco");
  // The lump sums are added even when the bill of materials is empty.
  for (const char* cle : {"pose", "transport", "autres"}) c.frais += valeurOu(champ(eco, cle), 0);
  return c;
}

namespace {

std::string texteIndicatif(const Json& projet, double k) {
  // At a rate of 1 the fixed USD text is used; otherwise the unit prices are scaled and given with
  // the currency's name.
  if (k == 1)
    return "estimation indicative (PV ≈ 520 $/kWc, stockage ≈ 330 $/kWh, + 15 %) : saisissez vos prix pour une offre";
  const std::string devise(texte(champ(champ(projet, "eco"), "devise")));
  return "estimation indicative (PV ≈ " + js::nombreFr(520 * k) + " " + devise + "/kWc, stockage ≈ " +
         js::nombreFr(330 * k) + " " + devise + "/kWh, + 15 %) : saisissez vos prix pour une offre";
}

std::string texteSansPrix(int n) { return js::nombreFr(n) + " ligne(s) de la nomenclature sans prix"; }

}  // namespace

Capex capex(const Json& projet, const Json& resultats, double kwc, double kwh, double kwac) {
  Capex c;
  const double k = tauxChange(projet);
  // For example 10 kWp, 20 kWh and 5 kW AC give PV 5500, battery 6600 and fixed 0.15 × 12100 +
  // 1500 = 3315, a total of 15415. The estimate is at least 1500·k, and k is always positive, so
  // the later division is defined.
  c.pv = (520 * kwc + 60 * kwac) * k;
  c.bat = 330 * kwh * k;
  c.fixe = 0.15 * (c.pv + c.bat) + 1500 * k;
  const double indicatif = c.pv + c.bat + c.fixe;
  const Chiffrage chiffrage = chiffrer(projet, resultats);
  c.sansPrix = chiffrage.sansPrix;
  // A complete pricing needs at least one line and no unpriced line.
  const bool complet = chiffrage.lignes > 0 && chiffrage.sansPrix == 0;
  // An incomplete pricing is only a lower bound, so it replaces the estimate only when it is
  // larger. 10510 against 15415 keeps the estimate.
  c.saisi = chiffrage.total() > 0 && (complet || chiffrage.total() > indicatif);
  if (c.saisi) {
    c.total = chiffrage.total();
    // Scaling each part by the same ratio keeps the estimate's proportions and makes pv + bat +
    // fixe equal the total. 10810 ÷ 15415 applies to all three parts.
    const double part = c.total / indicatif;
    c.pv *= part;
    c.bat *= part;
    c.fixe *= part;
    c.src = complet ? "prix de la nomenclature (vos prix, sinon ceux des fiches du matériel, sinon indicatifs)"
                    : "prix de la nomenclature, " + texteSansPrix(c.sansPrix) + " (montant minimal)";
  } else {
    c.total = indicatif;
    c.src = texteIndicatif(projet, k);
    if (c.sansPrix > 0) c.src += " ; " + texteSansPrix(c.sansPrix);
  }
  return c;
}

Json ecrireCapex(const Capex& c) {
  return Json{{"total", c.total}, {"saisi", c.saisi}, {"pv", c.pv},           {"bat", c.bat},
              {"fixe", c.fixe},   {"sansPrix", c.sansPrix}, {"src", c.src}};
}

Annee lireAnnee(const Json& t) {
  Annee a;
  a.achat = valeurOu(champ(t, "achat"), 0);
  a.pvUtile = valeurOu(champ(t, "pvUtile"), 0);
  a.vente = valeurOu(champ(t, "vente"), 0);
  a.litres = valeurOu(champ(t, "litres"), 0);
  a.heuresGE = valeurOu(champ(t, "heuresGE"), 0);
  a.servie = valeurOu(champ(t, "servie"), 0);
  // Unserved energy is demand minus served, clamped at 0. A missing `charge` defaults to `servie`,
  // giving 0. For example a charge of 1200 and 1000 served give 200.
  a.nonServie = std::max(0.0, valeurOu(champ(t, "charge"), a.servie) - a.servie);
  return a;
}

namespace {

// Replacement cost of year y: the battery every `remplacementBat` years, the inverters every
// F.vieOnd years, never in the last year of the study.
double remplacements(int y, int derniere, const Parametres& f, std::optional<double> remplacementBat, double kwh,
                     double kwac, double kI) {
  // No replacement is bought in the study's last year or later.
  if (y >= derniere) return 0;
  double cout = 0;
  const auto echeance = [y](double periode) {
    // The period is rounded to whole years, and a period of 0 or less never falls due. A period of
    // 10 over 25 years falls in years 10 and 20.
    const long p = std::lround(periode);
    return p > 0 && y % p == 0;
  };
  // The battery is replaced only when a period exists and there is battery energy. Both
  // replacement prices follow inflation through kI.
  if (remplacementBat && kwh > 0 && echeance(*remplacementBat)) cout += kwh * f.prixBatKwh * kI;
  if (kwac > 0 && echeance(f.vieOnd)) cout += kwac * f.prixOndKw * kI;
  return cout;
}

}  // namespace

Flux flux(const Annee& e, const Annee& base, const Parametres& f, double capital,
          std::optional<double> remplacementBat, double kwh, double kwac, double deg) {
  Flux r;
  // The subsidy lowers only the cash outlay; upkeep later stays on the full `capital`.
  const double net = capital * (1 - f.subvention / 100);
  const double taux = f.taux / 100;
  // A negative duration is clamped to 0, which leaves only the initial outlay in `flows`.
  const int duree = std::max(0, static_cast<int>(std::lround(f.duree)));
  std::vector<double> flows(duree + 1);
  flows[0] = -net;
  r.annees.reserve(duree);

  double cumul = -net, cumulActualise = -net, actualisation = 1, energieActualisee = 0;
  // The net present cost starts from the net investment paid at year 0.
  r.npcProjet = net;
  for (int y = 1; y <= duree; ++y) {
    actualisation *= 1 + taux;
    // Each growth factor equals 1 in year 1 and compounds from year 2.
    const double kG = facteur(f.croissance, y), kT = facteur(f.hausseTarif, y), kC = facteur(f.hausseCarb, y);
    const double kI = facteur(f.inflation, y), kR = facteur(f.hausseRachat, y);
    const double d = maths::pow(1 - deg / 100, y - 1);

    LigneFlux l;
    l.an = y;
    l.tarif = f.tarif * kT;
    const double achats = (e.achat + e.pvUtile * (1 - d)) * kG;  // what the ageing array no longer gives is bought
    // Sales shrink with the modules' degradation factor `d`, while the energy the array no longer
    // gives is added to purchases above.
    const double ventes = e.vente * d;
    l.facture = achats * l.tarif;
    const double defaillance = f.coutDefaillance * kG * kI;  // per kWh not served this year
    l.coutProjet = l.facture + e.litres * kG * f.carburant * kC + e.heuresGE * f.maintH * kI -
                   ventes * f.rachat * kR + capital * f.entretien / 100 * kI + e.nonServie * defaillance;
    l.remplacement = remplacements(y, duree, f, remplacementBat, kwh, kwac, kI);
    l.coutSans = base.achat * kG * l.tarif + base.litres * kG * f.carburant * kC + base.heuresGE * f.maintH * kI +
                 base.nonServie * defaillance;
    l.gain = l.coutSans - l.coutProjet - l.remplacement;

    cumul += l.gain;
    l.cumul = cumul;
    // `gain − cumul` is what remained to recover at the start of the year, so its share of the
    // gain is the fraction of the year needed. With 540 invested and 120 a year, year 5 ends at
    // 60, giving (120 − 60) ÷ 120 = 0.5 and a payback of 4.5.
    if (!r.retour && cumul >= 0) r.retour = y - 1 + (l.gain > 0 ? std::min(1.0, (l.gain - cumul) / l.gain) : 0);
    cumulActualise += l.gain / actualisation;
    // The discounted payback counts whole years only.
    if (!r.retourActualise && cumulActualise >= 0) r.retourActualise = y;

    r.npcProjet += (l.coutProjet + l.remplacement) / actualisation;
    r.npcSans += l.coutSans / actualisation;
    energieActualisee += e.servie * kG / actualisation;
    flows[y] = l.gain;
    r.annees.push_back(l);
  }
  r.van = npv(flows.data(), flows.size(), taux);
  r.tri = irr(flows.data(), flows.size());
  // Without served energy the costs of energy stay at 0 instead of dividing by zero.
  r.coe = energieActualisee > 0 ? r.npcProjet / energieActualisee : 0;
  r.coeSans = energieActualisee > 0 ? r.npcSans / energieActualisee : 0;
  r.gain1 = r.annees.empty() ? 0 : r.annees.front().gain;
  r.cumulFin = cumul;
  return r;
}

Json ecrireFlux(const Flux& r) {
  Json annees = Json::array();
  for (const LigneFlux& l : r.annees) {
    annees.push_back({{"an", l.an},
                      {"coutProjet", l.coutProjet},
                      {"coutSans", l.coutSans},
                      {"gain", l.gain},
                      {"cumul", l.cumul},
                      {"remplacement", l.remplacement},
                      {"tarif", l.tarif},
                      {"facture", l.facture}});
  }
  return Json{{"annees", std::move(annees)},
              {"van", r.van},
              {"tri", optionnel(r.tri)},
              {"retour", optionnel(r.retour)},
              {"retourActualise", optionnel(r.retourActualise)},
              {"npcProjet", r.npcProjet},
              {"npcSans", r.npcSans},
              {"coe", r.coe},
              {"coeSans", r.coeSans},
              {"gain1", r.gain1},
              {"cumulFin", r.cumulFin}};
}

namespace {

std::string suffixe(double annees, double taux) {
  return " (" + js::nombreFrCourt(annees) + " ans, " + js::nombreFrCourt(taux) + " %)";
}

OptionFinancement pret(const char* nom, const Pret& p, double net, double gain1) {
  OptionFinancement o;
  o.nom = nom + suffixe(p.duree, p.taux);
  // The down payment is a percentage of the net investment, and only the rest is borrowed. 10000
  // with 20 % gives 2000 down and 8000 at 190.3194 a month.
  o.apport = net * p.apport / 100;
  o.mensualite = annuite(net - o.apport, p.taux, p.duree);
  o.duree = p.duree;
  o.total = o.apport + o.mensualite * p.duree * 12;
  // The margin is the first-year gain per month minus the payment, so a negative value means the
  // loan costs more each month than the system saves.
  o.marge = gain1 / 12 - o.mensualite;
  return o;
}

}  // namespace

std::vector<OptionFinancement> financement(double capital, double gain1, const Parametres& f) {
  const double net = capital * (1 - f.subvention / 100);
  std::vector<OptionFinancement> options;
  options.reserve(4);
  // Brace order follows OptionFinancement's fields: the whole net investment is paid up front,
  // with no payment and no duration.
  options.push_back({"Comptant", net, 0, 0, net, gain1 / 12});
  options.push_back(pret("Prêt 1", f.pret1, net, gain1));
  options.push_back(pret("Prêt 2", f.pret2, net, gain1));

  OptionFinancement l;
  const Leasing& c = f.leasing;
  l.nom = "Leasing" + suffixe(c.duree, c.taux);
  // The lease finances the net investment minus its residual value, which is then paid at the end.
  // 10000 with 1 % gives 9900 at 251.3949 a month, plus 100.
  l.mensualite = annuite(net * (1 - c.residuel / 100), c.taux, c.duree);
  l.duree = c.duree;
  l.total = l.mensualite * c.duree * 12 + net * c.residuel / 100;
  l.marge = gain1 / 12 - l.mensualite;
  options.push_back(l);
  return options;
}

Json ecrireFinancement(const std::vector<OptionFinancement>& options) {
  Json liste = Json::array();
  for (const OptionFinancement& o : options) {
    liste.push_back({{"nom", o.nom},
                     {"apport", o.apport},
                     {"mensualite", o.mensualite},
                     {"duree", o.duree},
                     {"total", o.total},
                     {"marge", o.marge},
                     {"coutTotal", o.total},
                     {"ecartMois", o.marge}});
  }
  return liste;
}

Json noms() {
  // Maps each scenario id to its display name.
  return Json{{"autonomie", "Autonomie totale (site isolé)"},
              {"hybride", "Autonomie + autoconsommation + réseau"},
              {"factures", "Économie sur les factures (batteries, réseau sans coupure)"},
              {"venteTotale", "Vente totale au réseau"},
              {"surplus", "Autoconsommation + revente du surplus"},
              {"autoconso", "Autoconsommation seule"}};
}

}  // namespace tessaro::finance
