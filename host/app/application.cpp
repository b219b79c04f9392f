#include "app/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "app/modes.h"
#include "app/produit.h"
#include "app/ressources.h"
#include "app/routes_application.h"
#include "commun/codage.h"
#include "documents/documents.h"
#include "fallback/secours.h"
#include "files/routes_fichiers.h"
#include "instance/instance.h"
#include "instance/journal.h"
#include "online/relais.h"
#include "online/videos.h"
#include "platform/systeme.h"
#include "server/pont.h"
#include "server/routes_communes.h"
#include "server/serveur.h"
#include "window/fenetre.h"

namespace tessaro {

using namespace std::chrono_literals;

namespace {

// Single instance: hand the file over to a running copy (true: this start ends here), or wait
// up to 20 s for it to go, or run beside it. A stop asked meanwhile ends the start too.
bool confierOuPrendre(const std::string& fichier, serveur::SignalQuitter& quitter) {
    const instance::Attente attendre = [&quitter](std::chrono::milliseconds d) { return quitter.attendre(d); };
    if (instance::prendreInstance()) return false;
    if (instance::confierAInstance(fichier, attendre)) return true;
    if (!instance::attendreInstance(20s, attendre) && !quitter.attendre(0ms))
        journal::journal("Démarrage : l'instance précédente ne répond pas, ouverture d'une nouvelle fenêtre");
    return quitter.attendre(0ms);
}

// TESSARO_SANS_ATTENTE_PORT=1 (programs started side by side by the tests): 47831 is tried once, not waited for.
bool sansAttentePort() {
    const char* v = std::getenv("TESSARO_SANS_ATTENTE_PORT");
    return v && std::string(v) == "1";
}

// Port 47831, 30 tries 500 ms apart, then each of 47832–47839 once; nothing when a stop is asked.
std::unique_ptr<serveur::Serveur> ouvrirPort(serveur::SignalQuitter& quitter) {
    std::string erreur;
    const int essais = sansAttentePort() ? 1 : 30;
    for (int essai = 0; essai < essais; ++essai) {
        if (auto s = serveur::Serveur::ecouter(instance::PORT_DEFAUT, erreur)) return s;
        if (essais > 1 && quitter.attendre(500ms)) return nullptr;
    }
    for (std::uint16_t port = 47832; port <= 47839; ++port)
        if (auto s = serveur::Serveur::ecouter(port, erreur)) return s;
    return nullptr;
}

// SIGINT and SIGTERM end the program through the normal shutdown. They are blocked in every
// thread and received by one waiting thread.
// A thread that a library started before main (JavaScriptCore has one) does not block them: a
// signal that lands there goes through a pipe to a waiting thread instead of ending the process.
int tubeArret[2] = {-1, -1};

void relayerSignal(int) {
    const char octet = 1;
    ssize_t ignore = ::write(tubeArret[1], &octet, 1);
    (void)ignore;
}

void bloquerSignauxArret() {
    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGINT);
    sigaddset(&signaux, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
    if (::pipe2(tubeArret, O_CLOEXEC) != 0) return;
    struct sigaction relais {};
    relais.sa_handler = relayerSignal;
    relais.sa_flags = SA_RESTART;
    sigaction(SIGINT, &relais, nullptr);
    sigaction(SIGTERM, &relais, nullptr);
}

void attendreSignauxArret(serveur::SignalQuitter& quitter) {
    std::thread([&quitter] {
        sigset_t signaux;
        sigemptyset(&signaux);
        sigaddset(&signaux, SIGINT);
        sigaddset(&signaux, SIGTERM);
        int recu = 0;
        sigwait(&signaux, &recu);
        quitter.envoyer();
    }).detach();
    if (tubeArret[0] < 0) return;
    std::thread([&quitter] {
        char octet = 0;
        while (::read(tubeArret[0], &octet, 1) < 0 && errno == EINTR) {
        }
        quitter.envoyer();
    }).detach();
}

bool sansFenetre() {
    const char* v = std::getenv("TESSARO_SANS_FENETRE");
    return v && std::string(v) == "1";
}

}  // namespace

int lancerApplication(const std::string& fichierDemande) {
    bloquerSignauxArret();
    // Process-wide for the rest of the program: handlers refer to it from their threads.
    auto& etat = *new EtatApplication();
    // SIGINT and SIGTERM end the program from here on, the waits for the instance and the port included.
    attendreSignauxArret(etat.quitter);
    const std::string fichier = cheminArgument(fichierDemande);
    if (confierOuPrendre(fichier, etat.quitter)) return 0;

    etat.jeton = hexaAleatoire(16);
    etat.secretInstance = instance::creerSecret();
    serveur::MagasinReglages& magasin = *new serveur::MagasinReglages(systeme::dossierDonnees());
    etat.fichiersMemorises = new fichiers::FichiersMemorises(magasin);

    std::unique_ptr<serveur::Serveur> serveur = ouvrirPort(etat.quitter);
    if (etat.quitter.attendre(0ms)) return 0;
    if (!serveur) {
        systeme::messageBox(std::string(TITRE),
                            std::string(TITRE) + " n'a pas pu démarrer son moteur interne.\n"
                                                 "Redémarrez l'ordinateur puis relancez le logiciel.",
                            systeme::TypeMessage::Erreur);
        return 1;
    }
    etat.port = serveur->port();
    etat.premierPlan = [] {
        fenetre::mettreAuPremierPlan();
        secours::mettreAuPremierPlan();
    };
    etat.fichierInitial = fichier;

    auto& table = *new serveur::TableRoutes();
    online::routesWeb(table, online::configRelais());
    online::routesVideos(table, systeme::dossierLocal());
    serveur::routesCommunes(table, {magasin, etat.vie, ressources::icone()});
    auto& docs = documents::creerMoteurDocuments(systeme::dossierLocal(), etat.fichiersAutorises, etat.dossiersAutorises);
    documents::routesMemoire(table, docs);
    auto& page = *new serveur::PageServie(
        serveur::injecter(ressources::pageApplication(), serveur::scriptPont(ressources::scriptPont(), etat.jeton)));
    serveur::routesPage(table, page);
    routeInfos(table, etat);
    auto& fichiersPage = *new fichiers::ContexteFichiers{etat.verrouChemins, etat.fichierInitial, etat.fichiersAutorises,
                                                         etat.dossiersAutorises, *fichiers::dialoguesDuSysteme().release(),
                                                         etat.fichiersMemorises};
    fichiers::routeFichierInitial(table, fichiersPage);
    routesEchangesInstance(table, etat);
    fichiers::routesFichiers(table, fichiersPage);
    routeQuitter(table, etat);
    documents::routesPDF(table, docs);
    documents::routesLots(table, docs);

    auto& garde = *new serveur::ContexteGarde{etat.port, etat.jeton};
    serveur->servir(table, garde);
    instance::ecrireInstance(etat.port);

    const std::string adresse = "http://127.0.0.1:" + std::to_string(etat.port) + "/";
    std::cout << adresse << std::endl;
    int statut = 0;
    if (sansFenetre() || !systeme::affichageDisponible()) {
        journal::debutJournalDemarrage(TITRE);
        etat.quitter.attendre();
    } else {
        // The program's window, or the browser fallback when the web view cannot be used.
        const fenetre::LiensFenetre liens{etat.port, etat.vie, etat.quitter, ressources::icone()};
        const fenetre::optFenetre options{std::string(TITRE), 1400, 900, true, "", true, true};
        if (!fenetre::fenetreNative(liens, options) && !secours::fenetreDeSecours(liens)) statut = 1;
    }
    documents::arreterMoteurPDF(docs);
    serveur->arreter();
    return statut;
}

}  // namespace tessaro
