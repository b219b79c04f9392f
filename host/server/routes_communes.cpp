#include "server/routes_communes.h"

#include "app/produit.h"
#include "platform/systeme.h"
#include "server/corps.h"
#include "server/ecrivains.h"

namespace tessaro::serveur {

bool lienAutorise(std::string_view url) {
    for (std::string_view schema : {"https://", "http://", "mailto:", "whatsapp:"})
        if (url.substr(0, schema.size()) == schema) return true;
    return false;
}

void routesCommunes(TableRoutes& table, ServicesCommuns s) {
    table.ajouter("/api/ping", [](const Requete&, Reponse& r) {
        envoyerJSON(r, {{"app", TITRE}, {"version", VERSION}});
    });
    table.ajouter("/api/vie", [&vie = s.vie](const Requete&, Reponse& r) {
        vie.vie();
        envoyerJSON(r, true);
    });
    table.ajouter("/api/page-fermee", [&vie = s.vie](const Requete&, Reponse& r) {
        vie.pageFermee();
        envoyerJSON(r, true);
    });
    table.ajouter("/api/version", [](const Requete&, Reponse& r) { envoyerJSON(r, VERSION); });
    table.ajouter("/api/get", [&magasin = s.magasin](const Requete& q, Reponse& r) {
        r.fixerEntete("Content-Type", "application/json");
        const std::string cle = q.parametre("k");
        r.corps = cleReservee(cle) ? "null" : magasin.lire(cle);
    });
    table.ajouter(
        "/api/set",
        [&magasin = s.magasin](const Requete& q, Reponse& r) {
            const std::string cle = q.parametre("k");
            if (cleReservee(cle)) return envoyerJSON(r, {{"erreur", "réglage réservé au programme"}});
            std::string_view valeur = estJSON(q.corps) ? std::string_view(q.corps) : std::string_view("null");
            if (magasin.ecrire(cle, valeur)) envoyerJSON(r, true);
            else envoyerJSON(r, {{"erreur", "impossible d'enregistrer le réglage dans " + magasin.fichier()}});
        },
        LIMITE_REGLAGE);
    table.ajouter("/api/lien", [](const Requete& q, Reponse& r) {
        const std::string url = CorpsJSON(q.corps).texte("url");
        envoyerJSON(r, lienAutorise(url) && systeme::ouvrirLien(url));
    });
    auto icone = [png = s.icone](const Requete&, Reponse& r) {
        r.fixerEntete("Content-Type", "image/png");
        r.corps.assign(png.data(), png.size());
    };
    table.ajouter(Route{"/icon.png", icone, Acces::Libre});
    table.ajouter(Route{"/favicon.ico", icone, Acces::Libre});
}

}  // namespace tessaro::serveur
