// Entries of the engine entry point (TSMoteur).

#include "appel/modules.h"
#include "meteo/tableaux.h"
#include "moteur/moteur.h"

namespace tessaro {

namespace {

Json version(const Arguments&) { return Json(moteur::VERSION); }
Json calculer(const Arguments& args) { return moteur::calculer(args.valeur(0), args.valeur(1), args.valeur(2)); }
Json cle(const Arguments& args) { return moteur::cle(args.valeur(0), args.valeur(1), args.valeur(2)); }
Json serie(const Arguments& args) { return moteur::serie(std::string(args.texte(0)), args.texte(1)); }
Json complet(const Arguments& args) { return moteur::complet(std::string(args.texte(0))); }
Json finance(const Arguments& args) { return moteur::finance(args.valeur(0), args.valeur(1), args.valeur(2)); }
Json controles(const Arguments& args) { return moteur::controles(args.valeur(0)); }
Json csv(const Arguments& args) { return moteur::csv(args.valeur(0), args.valeur(1)); }
Json nomCsv(const Arguments& args) { return moteur::nomCsv(args.valeur(0)); }

Json versLocal(const Arguments& args) {
  std::vector<double> pac, local;
  if (!meteo::lireTableau(args.valeur(0), 8760, pac)) return erreur("TSMoteur.versLocal : pac sans ses 8 760 valeurs");
  moteur::versLocal(pac, args.nombre(1), local);
  return meteo::tableauJson(local);
}

Json vider(const Arguments&) {
  moteur::vider();
  return true;
}

Json taille(const Arguments&) { return moteur::tailleCache(); }

}  // namespace

void enregistrerMoteur(Table& table) {
  const Argument projet = arg::objet("P");
  const Argument resultats = arg::objet("R").parDefaut(Json::object());
  const Argument options = arg::objet("options").parDefaut(Json::object());
  table.ajouter({"TSMoteur.VERSION", "version du moteur horaire (fait partie de la clé du cache)", {}, "texte",
                 version});
  table.ajouter({"TSMoteur.calculer",
                 "moteur horaire : production, contrôle météo, pompage ou hybride, économie, électrique",
                 {arg::valeur("P"), resultats, options},
                 "{version, cle, date, erreurs, prod, cascade, qualiteMeteo, couplage, pvLocal, pomp, hyb, fin, optim, "
                 "elec, duree} ou null",
                 calculer});
  table.ajouter({"TSMoteur.cle", "clé du cache : empreinte de tout ce que lit le moteur", {projet, resultats, options},
                 "texte (base 36)", cle});
  table.ajouter({"TSMoteur.serie", "une série horaire des résultats gardés sous leur clé (R.moteur.cle)",
                 {arg::texte("cle"), arg::texte("chemin")}, "8 760 valeurs ou null", serie});
  table.ajouter({"TSMoteur.complet", "les résultats gardés sous leur clé (R.moteur.cle), séries horaires comprises",
                 {arg::texte("cle")}, "résultats du moteur ou null", complet});
  table.ajouter({"TSMoteur.finance", "économie recalculée avec les prix saisis (copie propre à l'appelant)",
                 {projet, arg::objet("R"), arg::objet("resultats")}, "résultats du moteur", finance});
  table.ajouter({"TSMoteur.controles",
                 "contrôles du moteur pour les vérifications du projet : erreurs, preuve d'autonomie, PCS, énergie "
                 "non fournie, alertes électriques",
                 {arg::objet("resultats")}, "[{niveau : rouge | orange | vert, txt}]", controles});
  table.ajouter({"TSMoteur.csv", "export horaire des 8 760 h (CSV, virgule décimale)",
                 {projet, arg::objet("resultats")}, "texte", csv});
  table.ajouter({"TSMoteur.nomCsv", "nom du fichier de l'export horaire", {projet}, "texte", nomCsv});
  table.ajouter({"TSMoteur.versLocal", "production horaire UTC vers l'heure locale",
                 {arg::tableau("pac"), arg::nombre("tz", "h").parDefaut(0).entre(-14, 14)}, "8 760 valeurs [kW]",
                 versLocal});
  table.ajouter({"TSMoteur.vider", "vide le cache des résultats", {}, "true", vider});
  table.ajouter({"TSMoteur.tailleCache", "nombre de résultats gardés", {}, "entier", taille});
}

}  // namespace tessaro
