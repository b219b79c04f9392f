// Entries of the economics (TSFinance).

#include <optional>
#include <vector>

#include "appel/modules.h"
#include "finance/finance.h"
#include "finance/scenarios.h"

namespace tessaro {

namespace {

using namespace finance;

std::vector<double> nombres(const Json& tableau) {
  std::vector<double> v;
  if (!tableau.is_array()) return v;
  v.reserve(tableau.size());
  for (const Json& x : tableau) v.push_back(nombre(x, 0));
  return v;
}

// The battery's replacement period: the ageing record's `remplacement`, or a bare number.
std::optional<double> periodeBatterie(const Json& vie) {
  const Json& r = vie.is_number() ? vie : champ(vie, "remplacement");
  if (!r.is_number()) return std::nullopt;
  return r.get<double>();
}

Json parEntree(const Arguments& args) { return ecrireParametres(par(args.valeur(0))); }

Json npvEntree(const Arguments& args) {
  const std::vector<double> f = nombres(args.valeur(0));
  return npv(f.data(), f.size(), args.nombre(1));
}

Json irrEntree(const Arguments& args) {
  const std::vector<double> f = nombres(args.valeur(0));
  const std::optional<double> r = irr(f.data(), f.size());
  return r ? Json(*r) : Json(nullptr);
}

Json annuiteEntree(const Arguments& args) { return annuite(args.nombre(0), args.nombre(1), args.nombre(2)); }

Json capexEntree(const Arguments& args) {
  return ecrireCapex(capex(args.valeur(0), args.valeur(1), args.nombre(2), args.nombre(3), args.nombre(4)));
}

Json fluxEntree(const Arguments& args) {
  return ecrireFlux(flux(lireAnnee(args.valeur(0)), lireAnnee(args.valeur(1)), lireParametres(args.valeur(2)),
                         args.nombre(3), periodeBatterie(args.valeur(4)), args.nombre(5), args.nombre(6),
                         args.nombre(7)));
}

Json financementEntree(const Arguments& args) {
  return ecrireFinancement(financement(args.nombre(0), args.nombre(1), lireParametres(args.valeur(2))));
}

Json nomsEntree(const Arguments&) { return noms(); }

Json scenarioEntree(const Arguments& args) {
  return scenario(std::string(args.texte(0)), args.valeur(1), args.valeur(2), args.valeur(3), args.valeur(4),
                  args.valeur(5));
}

Json analyserEntree(const Arguments& args) {
  return analyser(args.valeur(0), args.valeur(1), args.valeur(2), args.valeur(3), args.valeur(4));
}

Json optimiserEntree(const Arguments& args) {
  return optimiser(args.valeur(0), args.valeur(1), args.valeur(2), args.valeur(3), args.valeur(4));
}

}  // namespace

void enregistrerFinance(Table& table) {
  table.ajouter({"TSFinance.par", "paramètres financiers du projet (eco et eco.fin, valeurs par défaut)",
                 {arg::objet("P")}, "{devise, tarif, hausseTarif [%], carburant, …, pret1, pret2, leasing}", parEntree});
  table.ajouter({"TSFinance.npv", "valeur actuelle nette des flux (flux de l'année 0 en tête)",
                 {arg::tableau("flows"), arg::nombre("rate").entre(-0.999999, 1e6)}, "nombre [devise]", npvEntree});
  table.ajouter({"TSFinance.irr", "taux de rendement interne (bissection sur [−0,99 ; 1]), null sans changement de signe",
                 {arg::tableau("flows")}, "nombre (fraction) ou null", irrEntree});
  table.ajouter({"TSFinance.annuite", "mensualité d'un prêt",
                 {arg::nombre("capital"), arg::nombre("taux", "%/an").entre(0, 1000), arg::nombre("annees", "ans")},
                 "nombre [devise/mois]", annuiteEntree});
  table.ajouter({"TSFinance.capex", "investissement : prix saisis ou estimation indicative",
                 {arg::objet("P"), arg::objet("R"), arg::nombre("kwc", "kWc").parDefaut(0),
                  arg::nombre("kwh", "kWh").parDefaut(0), arg::nombre("kwac", "kW").parDefaut(0)},
                 "{total, saisi, pv, bat, fixe, src}", capexEntree});
  table.ajouter({"TSFinance.flux", "flux annuels, VAN, TRI, retours, coût actualisé et coût de l'énergie ; E et base : {achat, pvUtile, vente, litres, heuresGE, servie}",
                 {arg::objet("E"), arg::objet("base"), arg::objet("F"), arg::nombre("capital"),
                  arg::valeur("vie").parDefaut(nullptr), arg::nombre("kwh", "kWh").parDefaut(0),
                  arg::nombre("kwac", "kW").parDefaut(0), arg::nombre("deg", "%/an").parDefaut(0).entre(0, 100)},
                 "{annees, van, tri, retour, retourActualise, npcProjet, npcSans, coe, coeSans, gain1, cumulFin}",
                 fluxEntree});
  table.ajouter({"TSFinance.financement", "comptant, deux prêts et leasing",
                 {arg::nombre("capital"), arg::nombre("gain"), arg::objet("F").parDefaut(Json::object())},
                 "[{nom, apport, mensualite, duree [ans], total, marge [devise/mois]}]", financementEntree});
  table.ajouter({"TSFinance.analyser",
                 "analyse économique : scénarios, sensibilités, consommation, factures, carbone, options de batterie",
                 {arg::objet("P"), arg::objet("R"), arg::tableau("pvLocal"),
                  arg::objet("charge"), arg::objet("ctx").parDefaut(Json::object())},
                 "{param, scenarios, reference, sensibilite, consommation, factures, carbone, batteries, capex, notes}",
                 analyserEntree});
  table.ajouter({"TSFinance.optimiser",
                 "meilleure combinaison champ PV × stockage (30 simulations annuelles, coût actualisé le plus bas)",
                 {arg::objet("P"), arg::objet("R"), arg::tableau("pvLocal"),
                  arg::objet("charge"), arg::objet("ctx").parDefaut(Json::object())},
                 "{combinaisons [{kwc, kwh, capex, npc, coe, ens, ensPct, heuresGE, litres, fs, van, actuel, meilleur}], "
                 "meilleur, cible [%], scenario, txt}",
                 optimiserEntree});
  table.ajouter({"TSFinance.scenario", "un scénario d'exploitation : année simulée, situation sans projet, flux",
                 {arg::texte("id"), arg::objet("P"), arg::objet("R"), arg::tableau("pvLocal"),
                  arg::objet("charge"), arg::objet("ctx").parDefaut(Json::object())},
                 "{baseTxt, id, nom, capex, kwh, injection, t, base, vie, eco, autoconso, autonomie, financement}",
                 scenarioEntree});
  table.ajouter({"TSFinance.NOMS", "noms des scénarios", {}, "{autonomie, hybride, factures, venteTotale, surplus, autoconso}",
                 nomsEntree});
}

}  // namespace tessaro
