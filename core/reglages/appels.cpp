// Entries of the settings (TSU12: countries, currencies, weather download failures), the weather-site
// library (TSSitesMeteo) and the step-by-step assistant (TSAssistant).

#include "appel/modules.h"
#include "reglages/assistant.h"
#include "reglages/devise.h"
#include "reglages/erreur_meteo.h"
#include "reglages/pays.h"
#include "reglages/sites.h"

namespace tessaro {

namespace {

using namespace reglages;

// Each handler reads its arguments by position, in the order declared for its entry in
// enregistrerReglages. Reordering a declaration without changing the indexes here would feed wrong
// values.
Json paysEntree(const Arguments&) { return paysJson(); }
Json devisesEntree(const Arguments&) { return devisesJson(); }
Json deviseDuPaysEntree(const Arguments& a) { return deviseDuPays(a.texte(0), a.texte(1)); }
// The arguments are the project's eco object, the new currency code and its rate. The
// ChangementDevise result is flattened by versJson into {eco, facteur, converti, message}.
Json changerDeviseEntree(const Arguments& a) { return versJson(changerDevise(a.valeur(0), a.texte(1), a.nombre(2))); }
Json erreurMeteoEntree(const Arguments& a) { return erreurMeteo(a.texte(0)); }

Json distEntree(const Arguments& a) { return distanceKm(a.nombre(0), a.nombre(1), a.nombre(2), a.nombre(3)); }
Json ajouterEntree(const Arguments& a) { return ajouterSite(a.valeur(0), a.valeur(1), a.texte(2)); }
Json procheEntree(const Arguments& a) { return siteProche(a.valeur(0), a.nombre(1), a.nombre(2)); }
Json importerEntree(const Arguments& a) { return importerSites(a.valeur(0), a.texte(1)); }
Json favorisEntree(const Arguments& a) { return sitesFavoris(a.valeur(0)); }

// An unknown code gives JSON null, as the entry's result description states; a known one gives the
// rounded {x, z} in metres.
Json positionEntree(const Arguments& a) {
  const auto p = positionObstacle(a.valeur(0), a.texte(1));
  if (!p) return nullptr;
  return {{"x", p->x}, {"z", p->z}};
}
Json preDimEntree(const Arguments& a) { return preDimensionnement(a.valeur(0)); }

// Shared argument declarations: the site library as an array, and latitude or longitude in degrees
// limited to [-90, 90] and [-180, 180].
Argument sites() { return arg::tableau("sites"); }
Argument latitude(std::string_view nom) { return arg::nombre(nom, "°").entre(-90, 90); }
Argument longitude(std::string_view nom) { return arg::nombre(nom, "°").entre(-180, 180); }

}  // namespace

// Registers each settings, weather-site and assistant entry in the table with its name,
// description, declared arguments, result shape and handler.
void enregistrerReglages(Table& t) {
  t.ajouter({"TSU12.PAYS", "pays des réglages (code, nom, devise, symbole, tension, fréquence)", {},
             "[{code, nom, devise, symbole, tension [V], frequence [Hz]}]", paysEntree});
  t.ajouter({"TSU12.DEVISES", "devises proposées pour les prix", {}, "[{code, libelle}]", devisesEntree});
  t.ajouter({"TSU12.deviseDuPays", "devise après le choix d'un pays : la sienne si elle est proposée",
             {arg::texte("pays"), arg::texte("devise").parDefaut("USD")}, "code de devise", deviseDuPaysEntree});
  // The rate defaults to 0, which changerDevise treats as unknown. Without a rate, only a change
  // to USD (rate 1) can convert prices, and then only when the old rate is known.
  t.ajouter({"TSU12.changerDevise", "prix du projet convertis vers une nouvelle devise (ou gardés, avec un message)",
             {arg::objet("eco"), arg::texte("devise"),
              arg::nombre("taux").parDefaut(0)},
             "{eco, facteur, converti, message}", changerDeviseEntree});
  // With no error text no motif or status can match, so the result is the single "inconnue" entry.
  t.ajouter({"TSU12.erreurMeteo", "causes reconnues d'un échec de téléchargement météo",
             {arg::texte("erreur").parDefaut("")}, "[{cause, texte, remede}]", erreurMeteoEntree});

  t.ajouter({"TSSitesMeteo.dist", "distance orthodromique (haversine, diamètre 12 742 km)",
             {latitude("lat1"), longitude("lon1"), latitude("lat2"), longitude("lon2")}, "km", distEntree});
  // `jour` is the day written to the site's vu member when an existing site is replaced.
  t.ajouter({"TSSitesMeteo.ajouter", "ajoute un site météo (même source à moins de 0,2 km : remplacé)",
             {sites(), arg::objet("site"), arg::texte("jour").parDefaut("")},
             "{sites, i, remplace, ajoute}", ajouterEntree});
  t.ajouter({"TSSitesMeteo.proche", "site enregistré le plus proche à moins de 5 km",
             {sites(), latitude("lat"), longitude("lon")}, "{i, d [km]} ou null", procheEntree});
  t.ajouter({"TSSitesMeteo.importer", "sites d'un fichier exporté ajoutés s'ils sont nouveaux",
             {sites(), arg::texte("texte").parDefaut("")}, "{sites, ajoutes, erreur?}", importerEntree});
  // The result holds indices into the given array, not site records.
  t.ajouter({"TSSitesMeteo.favoris", "les six sites les plus utilisés", {sites()}, "[indices]", favorisEntree});

  t.ajouter({"TSAssistant.position", "position rapide d'un obstacle autour du bâtiment",
             {arg::objet("batiment"), arg::texte("code")}, "{x [m], z [m]} ou null",
             positionEntree});
  t.ajouter({"TSAssistant.preDimensionnement", "pré-dimensionnement rapide sur les besoins saisis",
             {arg::objet("P")}, "{lignes: [[libellé, texte]], note} ou null", preDimEntree});
}

}  // namespace tessaro
