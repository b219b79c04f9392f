// Entries of the application shell.

#include <algorithm>

#include "appel/modules.h"
#include "commun/objet.h"
#include "coquille/recalcul.h"

namespace tessaro {

namespace {

// Builds the recalculation options from argument 1. Each option that is missing or of the wrong
// type keeps its default, except series, which defaults to true. It returns the project sections
// fixed by the calculation, R and the messages.
Json recalculer(const Arguments& args) {
  coquille::OptionsRecalcul options;
  options.avecEtude = booleen(champ(args.valeur(1), "avecEtude"), false);
  const Json& mois = champ(args.valeur(1), "mois");
  // Truncated, then clamped to [−1, 11]. Example: 4.9 gives 4, 14 gives 11, −3 gives −1.
  if (mois.is_number()) options.mois = std::clamp(static_cast<int>(mois.get<double>()), -1, 11);
  if (champ(args.valeur(1), "perso").is_array()) options.perso = champ(args.valeur(1), "perso");
  options.date = std::string(texte(champ(args.valeur(1), "date")));
  options.series = booleen(champ(args.valeur(1), "series"), true);
  coquille::Recalcul r = coquille::recalculer(args.valeur(0), options);
  Json toasts = Json::array();
  for (std::string& t : r.toasts) toasts.push_back(std::move(t));
  // Room for exactly the three members set below.
  Json resultat = objet(3);
  resultat["P"] = std::move(r.sections);
  resultat["R"] = std::move(r.R);
  resultat["toasts"] = std::move(toasts);
  return resultat;
}

}  // namespace

// The options argument defaults to an empty object, so a call passing only P takes every default
// of recalculer.
void enregistrerCoquille(Table& table) {
  table.ajouter({"TSApp.recalculer",
                 "recalcul complet du projet : résultats, sections du projet fixées par le calcul, messages",
                 {arg::objet("P"), arg::objet("options").parDefaut(Json::object())},
                 "objet {P : les sections du projet fixées par le calcul (les autres restent telles quelles), R, toasts}",
                 recalculer});
}

}  // namespace tessaro
