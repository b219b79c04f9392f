// Entries of the validation against reference programs (TSValidation): PVsyst report and HOMER time series.

#include "appel/modules.h"
#include "validation/validation.h"

namespace tessaro {

namespace {

// The lines of a report given as plain text or as the text items of its PDF pages.
std::vector<std::vector<std::string>> lignesDuRapport(const Json& source) {
  // A string is split into lines of words; any other non-array becomes an empty item list, so the
  // report reads as having no table. A missing "str" gives an empty text, dropped later, and a
  // missing page defaults to 1.
  if (source.is_string()) return validation::lignesDuTexte(texte(source));
  std::vector<validation::Item> items;
  for (const Json& it : source.is_array() ? source : Json::array()) {
    items.push_back({std::string(texte(champ(it, "str"))), nombre(champ(it, "x"), 0), nombre(champ(it, "y"), 0),
                     static_cast<int>(entier(champ(it, "page"), 1))});
  }
  return validation::lignesDesItems(std::move(items));
}

// Parses the report only, without comparing it.
Json lireEntree(const Arguments& args) { return validation::lireRapport(lignesDuRapport(args.valeur(0))); }

Json pvsystEntree(const Arguments& args) {
  // Without a monthly engine array, comparerPVsyst is called with an empty report only to return
  // its "run the simulation first" error, so the report is not parsed.
  if (!champ(args.valeur(1), "mois").is_array()) return validation::comparerPVsyst(Json::object(), args.valeur(1));
  Json rapport = validation::lireRapport(lignesDuRapport(args.valeur(0)));
  // A report without the table, or with incomplete months, returns its own error as it is.
  if (rapport.contains("erreur")) return rapport;
  return validation::comparerPVsyst(rapport, args.valeur(1));
}

Json meteoEntree(const Arguments& args) { return validation::meteoDuRapport(args.valeur(0)); }

Json homerEntree(const Arguments& args) { return validation::comparerHOMER(texte(args.valeur(0)), args.valeur(1)); }

}  // namespace

// Registers the four entries as name, description, arguments, result description and function;
// lirePVsyst and pvsyst share the one "source" argument.
void enregistrerValidation(Table& table) {
  const Argument source = arg::valeur("source");
  table.ajouter({"TSValidation.lirePVsyst", "tableau mensuel « Balances and main results » d'un rapport PVsyst (texte ou éléments de texte du PDF)",
                 {source}, "{colonnes, unites, mois {col: 12 valeurs}, annee, kwc} (MWh convertis en kWh) ou {erreur}", lireEntree});
  table.ajouter({"TSValidation.pvsyst", "comparaison d'un rapport PVsyst avec la production du moteur (R.moteur.prod)",
                 {source, arg::valeur("prod")}, "{lignes [{nom, pvsyst, tessaro, ecart, ecartMois, col}], mois, conclusion, kwcRapport, facteur} ou {erreur}",
                 pvsystEntree});
  table.ajouter({"TSValidation.meteoPVsyst", "météo mensuelle du rapport PVsyst comparé (GHI = GlobHor ÷ jours, T_Amb ± 5 °C)",
                 {arg::objet("comparaison")}, "{source, nom, ghi [kWh/m²/j], t, tmin, tmax [°C]} ou {erreur}", meteoEntree});
  table.ajouter({"TSValidation.homer", "comparaison d'une série horaire HOMER (CSV) avec les résultats du moteur (R.moteur)",
                 {arg::texte("csv"), arg::valeur("moteur")}, "{lignes [{nom, homer, tessaro, ecart}], colonnes, conclusion} ou {erreur}",
                 homerEntree});
}

}  // namespace tessaro
