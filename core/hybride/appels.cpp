// Entries of the storage and hybrid dispatch (TSHybride).

#include <algorithm>
#include <cmath>

#include "appel/modules.h"
#include "commun/objet.h"
#include "hybride/simulation.h"
#include "meteo/tableaux.h"

namespace tessaro {

namespace {

using namespace hybride;

// An hourly series given as an array or as a record with `kw` (a load profile).
bool serie(const Json& v, std::vector<double>& sortie) {
  // A record such as a load profile is read through its `kw` field and anything else is read as
  // the series itself. Callers treat a false result as the series lacking its 8 760 hourly values.
  return meteo::lireTableau(v.is_object() ? champ(v, "kw") : v, HEURES, sortie);
}

// The options record wins over the load record for the critical and priority shares, and both fall
// back to 0.4. These shares are used as fractions as given, with no division by 100. Injection is
// off unless asked for and load shedding during outages is on unless refused. DC coupling is set
// only when `dc` is an object, with `etaInv` defaulting to 0.93 and `pac` to 0.
OptionsAnnee optionsAnnee(const Json& o, const Json& charge) {
  OptionsAnnee r;
  r.parts.critique = nombre(champ(o, "partCritique"), nombre(champ(charge, "partCritique"), 0.4));
  r.parts.prioritaire = nombre(champ(o, "partPrioritaire"), nombre(champ(charge, "partPrioritaire"), 0.4));
  r.injection = booleen(champ(o, "injection"), false);
  r.delestageCoupure = booleen(champ(o, "delestageCoupure"), true);
  const Json& dc = champ(o, "dc");
  if (dc.is_object()) r.couplage = {true, nombre(champ(dc, "etaInv"), 0.93), nombre(champ(dc, "pac"), 0)};
  return r;
}

Json types(const Arguments&) { return typesJson(); }

Json profil(const Arguments& args) {
  ProfilCharge p;
  profilCharge(args.valeur(0), p);
  return ecrireProfil(p, true);
}

// On failure the message built by importerProfil is returned as the error. On success `n` is
// always 8 760, because importerProfil keeps exactly that many values.
Json importer(const Arguments& args) {
  std::vector<double> kw;
  std::string faute;
  if (!importerProfil(args.texte(0), kw, faute)) return erreur(faute);
  return {{"kw", Json(kw)}, {"n", kw.size()}};
}

// The seed is cast to 32 bits. The registration limits it to 0–4294967295, so the cast never
// truncates.
Json reseauEntree(const Arguments& args) {
  Reseau r;
  reseau(args.valeur(0), static_cast<std::uint32_t>(args.entier(1)), r);
  return ecrireReseau(r, true);
}

Json batterieEntree(const Arguments& args) { return ecrireBatterie(batterie(args.valeur(0), args.valeur(1))); }
Json groupeEntree(const Arguments& args) { return ecrireGroupe(groupe(args.valeur(0))); }
Json litresEntree(const Arguments& args) { return litres(lireGroupe(args.valeur(0), Groupe{}), args.nombre(1)); }

// The three series are each checked before any simulation runs. The load argument is passed again
// to optionsAnnee, so a load profile record can supply the critical and priority shares when the
// options leave them out.
Json anneeEntree(const Arguments& args) {
  std::vector<double> pv, charge, dispo;
  if (!serie(args.valeur(0), pv)) return erreur("TSHybride.annee : pv sans ses 8 760 valeurs");
  if (!serie(args.valeur(1), charge)) return erreur("TSHybride.annee : charge sans ses 8 760 valeurs");
  const Json& r = args.valeur(2);
  // The grid may be a record with a `dispo` field or a bare array of 8 760 values.
  if (!meteo::lireTableau(r.is_object() ? champ(r, "dispo") : r, HEURES, dispo))
    return erreur("TSHybride.annee : réseau sans ses 8 760 valeurs");
  std::vector<std::uint8_t> grille(HEURES);
  // Any nonzero value counts as the grid being present, so for example 0.5 becomes 1.
  for (int k = 0; k < HEURES; ++k) grille[k] = dispo[k] != 0;
  Annee a;
  annee(pv.data(), charge.data(), grille.data(), lireBatterie(args.valeur(3), Batterie{}),
        lireGroupe(args.valeur(4), Groupe{}), optionsAnnee(args.valeur(5), args.valeur(1)), a);
  Json j = objet(3);
  j["flux"] = ecrireFlux(a);
  j["soc"] = meteo::tableauJson(a.soc);
  j["t"] = ecrireTotaux(a.t);
  return j;
}

// Only pvLocal is checked here. The project, the results and the options are handed to simuler as
// they are.
Json simulerEntree(const Arguments& args) {
  std::vector<double> pv;
  if (!meteo::lireTableau(args.valeur(2), HEURES, pv)) return erreur("TSHybride.simuler : pvLocal sans ses 8 760 valeurs");
  return simuler(args.valeur(0), args.valeur(1), pv, args.valeur(3));
}

// A state of charge entry that is not a number is read as 0. The equivalent full cycles are the
// sum of depth × weight. For example, one cycle of depth 0.8 and weight 1 plus a half cycle of
// depth 0.4 and weight 0.5 gives 1.0.
Json rainflowEntree(const Arguments& args) {
  std::vector<double> soc;
  for (const Json& v : args.valeur(0)) soc.push_back(nombre(v, 0));
  std::vector<Cycle> cycles;
  std::vector<double> pile;
  rainflow(soc.data(), soc.size(), cycles, pile);
  Json j = Json::array();
  double eq = 0;
  for (const Cycle& c : cycles) {
    j.push_back({{"d", c.profondeur}, {"c", c.poids}});
    eq += c.profondeur * c.poids;
  }
  return {{"cycles", std::move(j)}, {"cyclesEq", eq}};
}

// Unlike optionsAnnee, the shares come only from the load record, defaulting to 0.4. The proof
// runs from the day that pireJour picks in the PV series.
Json preuveEntree(const Arguments& args) {
  std::vector<double> pv, charge;
  if (!serie(args.valeur(0), pv) || !serie(args.valeur(1), charge))
    return erreur("TSHybride.preuveAutonomie : séries sans leurs 8 760 valeurs");
  Parts parts;
  parts.critique = nombre(champ(args.valeur(1), "partCritique"), 0.4);
  parts.prioritaire = nombre(champ(args.valeur(1), "partPrioritaire"), 0.4);
  return ecrirePreuve(preuveAutonomie(pv.data(), charge.data(), lireBatterie(args.valeur(2), Batterie{}), parts,
                                      static_cast<int>(args.entier(3)), static_cast<int>(args.entier(4)),
                                      args.nombre(5), pireJour(pv.data())));
}

// A slice [debut, debut + nombre) of the n years, so that the page can run them a few at a time and
// show its progress; the summary comes with the slice that ends the run.
Json monteCarloEntree(const Arguments& args) {
  std::vector<double> pv, charge;
  if (!serie(args.valeur(1), pv) || !serie(args.valeur(2), charge))
    return erreur("TSHybride.monteCarlo : séries sans leurs 8 760 valeurs");
  const Json& o = args.valeur(5);
  const int n = static_cast<int>(args.entier(6));
  // `debut` is clamped into [0, n] and `fin` is at most n. `nombre` defaults to n, so with no
  // slice options one call runs every year. Example: n = 100, debut = 90, nombre = 20 gives fin =
  // 100. A `debut` of n gives an empty slice.
  const int debut = static_cast<int>(std::clamp<std::int64_t>(entier(champ(o, "debut"), 0), 0, n));
  const int fin = static_cast<int>(std::min<std::int64_t>(n, debut + entier(champ(o, "nombre"), n)));
  std::vector<AnneeTiree> annees;
  Annee travail;
  Reseau grille;
  anneesTirees(args.valeur(0), pv.data(), charge.data(), lireBatterie(args.valeur(3), Batterie{}),
               lireGroupe(args.valeur(4), Groupe{}), optionsAnnee(o, args.valeur(2)), debut, fin, annees, travail,
               grille);
  Json j{{"n", n}, {"debut", debut}, {"fin", fin}, {"annees", ecrireAnneesTirees(annees)}};
  // The summary is added only when this one slice covers all n years. Slices run piece by piece
  // are summarised through TSHybride.resumeMonteCarlo from their collected years.
  if (debut == 0 && fin == n) j["resume"] = resumeMonteCarlo(annees);
  return j;
}

// Drawn years are read back from JSON, so the summary can be made from slices gathered across
// several calls.
Json resumeEntree(const Arguments& args) { return resumeMonteCarlo(lireAnneesTirees(args.valeur(0))); }

}  // namespace

// Each entry registers a name, a description, its argument descriptors, the shape of its result
// and its handler. The descriptor order fixes the `args` indices that each handler reads.
void enregistrerHybride(Table& table) {
  const Argument projet = arg::objet("P");
  // An absent results argument becomes an empty object.
  const Argument resultats = arg::objet("R").parDefaut(Json::object());
  const Argument serie8760 = arg::valeur("pv");
  table.ajouter({"TSHybride.TYPES", "profils de charge types (fractions horaires de la pointe, week-end)", {},
                 "[{cle, nom, h[24], we[2]}]", types});
  table.ajouter({"TSHybride.profilCharge", "profil de charge de l'année (8 760 h, heure locale)", {projet, resultats},
                 "{kw [kW], src, partCritique, partPrioritaire, energie [kWh], pointe [kW]}", profil});
  table.ajouter({"TSHybride.importerProfil", "lecture d'un profil de charge mesuré (CSV horaire ou 15 min)",
                 {arg::texte("texte")}, "{kw [kW], n} ou {erreur}", importer});
  // Seed defaults to 1. Its range matches the 32-bit cast in reseauEntree.
  table.ajouter({"TSHybride.reseau", "présence du réseau heure par heure",
                 {projet, arg::entier("graine").parDefaut(1).entre(0, 4294967295.0)},
                 "{dispo [1/0], mode, txt, heuresAbsent}", reseauEntree});
  table.ajouter({"TSHybride.batterie", "modèle du parc de batteries", {projet, resultats},
                 "{kwh, pcs [kW], crate, etaCh, etaDis, rendCycle, socMinReseau, socMinSecours, cycles, …}",
                 batterieEntree});
  table.ajouter({"TSHybride.groupe", "modèle du groupe électrogène", {projet},
                 "{kw, kva, n, chargeMin, dureeMin, socDemarrage, socArret, strategie, courbe, prixL, maintH}",
                 groupeEntree});
  table.ajouter({"TSHybride.litres", "consommation du groupe à une puissance",
                 {arg::objet("groupe"), arg::nombre("p", "kW")}, "nombre [L/h]", litresEntree});
  table.ajouter({"TSHybride.annee", "répartition heure par heure d'une année",
                 {serie8760, arg::valeur("charge"), arg::valeur("reseau"), arg::objet("batterie"),
                  arg::objet("groupe"), arg::objet("options").parDefaut(Json::object())},
                 "{flux, soc, t}", anneeEntree});
  table.ajouter({"TSHybride.simuler", "simulation stockage et hybride de l'année",
                 {projet, arg::objet("R"), arg::tableau("pvLocal"), arg::objet("options").parDefaut(Json::object())},
                 "{charge, reseau, batterie, groupe, resultat, vie, flux, soc, extraits, mensuel, preuve, …}",
                 simulerEntree});
  table.ajouter({"TSHybride.rainflow", "comptage rainflow d'une série d'états de charge", {arg::tableau("soc")},
                 "{cycles [{d, c}], cyclesEq}", rainflowEntree});
  // Arguments map to indices 0–5 in preuveEntree: pv, load, battery, hours (1–8760), start hour
  // (0–23, default 18), starting state of charge (0–1, default 1).
  table.ajouter({"TSHybride.preuveAutonomie", "preuve heure par heure de l'autonomie sur le jour le plus défavorable",
                 {serie8760, arg::valeur("charge"), arg::objet("batterie"), arg::entier("heures").entre(1, 8760),
                  arg::entier("debut").parDefaut(18).entre(0, 23), arg::nombre("socDepart").parDefaut(1).entre(0, 1)},
                 "{ok, heures, servies, jour, socFin, socDepart, detail}", preuveEntree});
  // Options are index 5 and n is index 6, defaulting to 100 and limited to 1–1000.
  table.ajouter({"TSHybride.monteCarlo", "années tirées du réseau aléatoire (une tranche [debut, debut + nombre))",
                 {projet, serie8760, arg::valeur("charge"), arg::objet("batterie"), arg::objet("groupe"),
                  arg::objet("options").parDefaut(Json::object()), arg::entier("n").parDefaut(100).entre(1, 1000)},
                 "{n, debut, fin, annees [{ens, heuresGE, litres, lolp}], resume}", monteCarloEntree});
  table.ajouter({"TSHybride.resumeMonteCarlo", "statistiques des années tirées", {arg::tableau("annees")},
                 "{n, ens, heuresGE, litres, lolp: {moyenne, p90, max, min}, anneesAvecEns}", resumeEntree});
}

}  // namespace tessaro
