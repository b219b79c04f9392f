#include "app/routes_application.h"

#include <sys/stat.h>

#include <cctype>
#include <thread>

#include "app/produit.h"
#include "instance/instance.h"
#include "instance/journal.h"
#include "platform/systeme.h"
#include "server/ecrivains.h"
#include "server/garde.h"

namespace tessaro {

using serveur::Acces;
using serveur::Reponse;
using serveur::Requete;
using serveur::Route;

namespace {

bool fichierProjetExistant(const std::string& chemin) {
    static const std::string EXT = ".tsolar";
    if (chemin.size() < EXT.size()) return false;
    for (std::size_t i = 0; i < EXT.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(chemin[chemin.size() - EXT.size() + i])) != EXT[i]) return false;
    struct stat s {};
    return ::stat(chemin.c_str(), &s) == 0 && !S_ISDIR(s.st_mode);
}

}  // namespace

bool demandeLocaleAcceptee(const Requete& requete, const EtatApplication& etat) {
    if (requete.methode != "POST") return false;
    if (requete.entete("Host") != "127.0.0.1:" + std::to_string(etat.port)) return false;
    if (requete.aEntete("Origin")) return false;
    if (requete.aEntete("Sec-Fetch-Site") && requete.entete("Sec-Fetch-Site") != "none") return false;
    return serveur::jetonValide(requete.entete(instance::ENTETE_SECRET), etat.secretInstance);
}

void routeInfos(serveur::TableRoutes& table, EtatApplication& etat) {
    table.ajouter("/api/infos", [&etat](const Requete&, Reponse& r) {
        if (!etat.interfaceChargee.exchange(true)) journal::jalonDemarrage("logiciel prêt (interface chargée)");
        serveur::envoyerJSON(r, {{"nom", TITRE},
                                 {"version", VERSION},
                                 {"bits", static_cast<int>(sizeof(void*) * 8)},
                                 {"dossier", ""},
                                 {"donnees", systeme::dossierDonnees()},
                                 {"windows", systeme::versionSysteme()},
                                 {"os", "linux"}});
    });
}

void routesEchangesInstance(serveur::TableRoutes& table, EtatApplication& etat) {
    table.ajouter(Route{"/api/signal",
                        [&etat](const Requete& q, Reponse& r) {
                            if (!demandeLocaleAcceptee(q, etat)) return serveur::refuser(r);
                            const std::string f = serveur::champFormulaire(q.corps, "f");
                            if (!f.empty() && fichierProjetExistant(f)) {
                                std::lock_guard garde(etat.verrouChemins);
                                etat.fichiersEnAttente.push_back(f);
                            }
                            if (f.empty() || fichierProjetExistant(f)) etat.premierPlan();
                            serveur::envoyerJSON(r, true);
                        },
                        Acces::Libre});
    table.ajouter(Route{"/api/fermer-pour-maj",
                        [&etat](const Requete& q, Reponse& r) {
                            if (!demandeLocaleAcceptee(q, etat)) return serveur::refuser(r);
                            etat.fermerDemande = true;
                            serveur::envoyerJSON(r, true);
                        },
                        Acces::Libre});
    table.ajouter("/api/evenements", [&etat](const Requete&, Reponse& r) {
        etat.vie.vie();
        std::vector<std::string> fichiers;
        {
            std::lock_guard garde(etat.verrouChemins);
            fichiers.swap(etat.fichiersEnAttente);
        }
        nlohmann::json lus = nlohmann::json::array();
        for (const auto& f : fichiers) {
            nlohmann::json lu = fichiers::lireProjet(f, etat.fichiersAutorises);
            // A file the user handed over by starting the program on it stays writable after a restart.
            if (etat.fichiersMemorises && !lu.contains("erreur")) etat.fichiersMemorises->memoriser(f);
            lus.push_back(std::move(lu));
        }
        serveur::envoyerJSON(r, {{"fichiers", lus}, {"fermer", etat.fermerDemande.load()}});
    });
}

void routeQuitter(serveur::TableRoutes& table, EtatApplication& etat) {
    table.ajouter("/api/quitter", [&etat](const Requete&, Reponse& r) {
        serveur::envoyerJSON(r, true);
        // The answer leaves before the program ends.
        std::thread([&etat] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            etat.quitter.envoyer();
        }).detach();
    });
}

}  // namespace tessaro
