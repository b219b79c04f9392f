#include "window/fenetre.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "instance/journal.h"
#include "platform/gtk.h"
#include "platform/systeme.h"
#include "server/routes_communes.h"
#include "window/origine.h"
#include "window/protections.h"
#include "window/vue.h"

// About optFenetre::Migrer: the fallback browser (Chromium) keeps the page's local storage and
// IndexedDB in LevelDB folders, WebKitGTK in databases of its own; copying the folders across, as a
// browser of the same family could, would carry nothing over. The option is kept for the callers
// and has no effect in this window.

namespace tessaro::fenetre {

namespace {

using namespace std::chrono_literals;

// The engine must start within 25 s; once it runs, the application page has 60 s more to show (a slow
// machine or a large project), so that a page still loading is not taken for a failed engine. The page's
// limit follows the liveness clock (tests run it faster).
constexpr auto DELAI_DEMARRAGE = 25s;
constexpr auto DELAI_PAGE = 60s;
constexpr const char* CLASSE_APPLICATION = "Tessaro3DSolarFenetre";
constexpr const char* CLASSE_INSTALLATION = "Tessaro3DSolarFenetreInstallation";
constexpr const char* SCRIPT_FERMER =
    "try{if(window.TSFenetreFermer)TSFenetreFermer();else if(window.TElecNative)TElecNative.quitter()}"
    "catch(e){window.TElecNative&&TElecNative.quitter()}";

// What the window thread, the close callback and the background tasks of one window share.
struct Titulaire {
    std::mutex verrou;
    std::condition_variable fin;
    vue::Fenetre* fenetre = nullptr;  // set once the window exists, cleared when it is gone
    bool pageChargee = false;         // the application page has been shown
    bool fini = false;
    bool abandon = false;             // the start took longer than its time limit
    bool parSignal = false;           // closed by the quit signal
    std::optional<Horloge::Instant> derniereTentative;

    // Waits until the window is gone or the real delay has passed; true when it is gone.
    bool attendreFin(Horloge::Duree delai) {
        std::unique_lock garde(verrou);
        return fin.wait_for(garde, delai, [this] { return fini; });
    }

    // Runs the action on the window thread while the window exists.
    void surLaFenetre(std::function<void(vue::Fenetre&)> action) {
        std::lock_guard garde(verrou);
        if (!fenetre) return;
        fenetre->Dispatch([this, action = std::move(action)] {
            std::lock_guard g(verrou);
            if (fenetre) action(*fenetre);
        });
    }
};

std::mutex verrouCourante;
std::weak_ptr<Titulaire> fenetreCourante;
bool boucleSurCeFil = false;

bool sansWebView() {
    const char* v = std::getenv("TESSARO_SANS_WEBVIEW2");
    return v && std::string(v) == "1";
}

std::vector<std::string> originesApplication(std::uint16_t port) {
    const std::string p = std::to_string(port);
    return {"http://127.0.0.1:" + p, "http://localhost:" + p};
}

// Called on the window thread each time the user asks to close the window.
bool fermetureAutorisee(Titulaire& t, const LiensFenetre& liens, bool confirmer) {
    std::lock_guard garde(t.verrou);
    const auto maintenant = liens.horloge.maintenant();
    DemandeFermeture demande{confirmer, t.fenetre && t.pageChargee, liens.vie.depuisVie(), std::nullopt};
    if (t.derniereTentative) demande.depuisEssai = maintenant - *t.derniereTentative;
    if (decisionFermeture(demande) == Fermeture::Fermer) return true;
    t.derniereTentative = maintenant;
    t.fenetre->Eval(SCRIPT_FERMER);
    return false;
}

vue::Options optionsVue(const std::shared_ptr<Titulaire>& t, const LiensFenetre& liens, const optFenetre& o,
                        const std::string& dossier) {
    vue::Options v;
    v.dossierDonnees = dossier;
    v.titre = o.Titre;
    v.largeur = o.L;
    v.hauteur = o.H;
    v.icone = liens.icone;
    v.classe = o.Confirmer ? CLASSE_APPLICATION : CLASSE_INSTALLATION;
    v.maximisee = o.Max;
    v.surFermeture = [t, &liens, confirmer = o.Confirmer] { return fermetureAutorisee(*t, liens, confirmer); };
    v.delaiMoteur = DELAI_DEMARRAGE;
    v.sousTitre = o.Confirmer ? "Démarrage…" : "Préparation de l'installation…";
    v.originesAutorisees = originesApplication(liens.port);
    v.ouvrirAilleurs = [](const std::string& url) { ouvrirHorsDeLaFenetre(url, systeme::ouvrirLien); };
    v.surNavigation = [t, origines = v.originesAutorisees](const std::string& url) {
        if (!vue::origineAutorisee(url, origines)) return;
        std::lock_guard garde(t->verrou);
        t->pageChargee = true;
        t->fin.notify_all();
    };
    return v;
}

// One value on the quit signal closes the window, without asking the page.
void attendreQuitter(Titulaire& t, serveur::SignalQuitter& quitter) {
    while (!quitter.attendre(200ms)) {
        std::lock_guard garde(t.verrou);
        if (t.fini) return;
    }
    std::lock_guard garde(t.verrou);
    if (!t.fenetre) return;
    t.parSignal = true;
    t.fenetre->Destroy();
}

// The start screen keeps probing the server; past the start's time limit the window gives up.
void limiterDemarrage(Titulaire& t, std::chrono::steady_clock::time_point limite) {
    std::unique_lock garde(t.verrou);
    if (t.fin.wait_until(garde, limite, [&t] { return t.fini || t.pageChargee; })) return;
    t.abandon = true;
    t.fenetre->Destroy();
}

void veiller(Titulaire& t, const LiensFenetre& liens, const optFenetre& o) {
    const std::string ecran = ecranDemarrage(liens.port, o.Titre, liens.icone);
    const std::string question = "L'affichage de " + o.Titre +
                                 " ne répond plus (mémoire de la fenêtre saturée ou page bloquée).\n\n"
                                 "Recharger la fenêtre maintenant ?\n"
                                 "Vos projets enregistrés et la sauvegarde automatique sont gardés.";
    const Veille veille{
        liens.vie,
        [&] {
            return systeme::messageBox(o.Titre, question, systeme::TypeMessage::QuestionAvertissement) ==
                   systeme::Bouton::Oui;
        },
        [&] { t.surLaFenetre([&ecran](vue::Fenetre& f) { f.SetHtml(ecran); }); },
    };
    while (!t.attendreFin(liens.horloge.enTempsReel(TOUR_VEILLE))) veille.tour();
}

enum class Retard { Aucun, Moteur, Page };

bool passerAuSecours(Retard retard) {
    journal::journal(retard == Retard::Moteur ? "Fenêtre : moteur WebKitGTK trop lent (plus de 25s), mode de secours"
                     : retard == Retard::Page ? "Fenêtre : page de l'application trop lente à se charger (plus de 60s), "
                                                "mode de secours"
                                              : "Fenêtre : WebKitGTK indisponible, mode de secours");
    journal::jalonDemarrage("passage au mode de secours");
    return false;
}

void publier(const std::shared_ptr<Titulaire>& t) {
    std::lock_guard garde(verrouCourante);
    fenetreCourante = t;
}

}  // namespace

bool fenetreNative(const LiensFenetre& liens, const optFenetre& o) {
    if (sansWebView()) return false;
    const std::string dossier = o.Donnees.empty() ? systeme::dossierLocal() + "/WebKitGTK" : o.Donnees;

    journal::debutJournalDemarrage(o.Titre);
    vue::definirJalons(journal::jalonDemarrage);
    if (!vue::initialiser()) return passerAuSecours(Retard::Aucun);
    systeme::declarerBoucleGtkSurCeFil();
    boucleSurCeFil = true;
    systeme::creerDossier(dossier);

    auto t = std::make_shared<Titulaire>();
    std::unique_ptr<vue::Fenetre> f = vue::Fenetre::Create(optionsVue(t, liens, o, dossier));
    if (!f) {
        const vue::EchecCreation echec = vue::dernierEchec();
        if (!echec.fermeeParUtilisateur) return passerAuSecours(echec.delaiDepasse ? Retard::Moteur : Retard::Aucun);
        journal::jalonDemarrage("fenêtre fermée par l'utilisateur pendant le démarrage");
        return true;
    }
    {
        std::lock_guard garde(t->verrou);
        t->fenetre = f.get();
    }
    publier(t);
    f->SetHtml(ecranDemarrage(liens.port, o.Titre, liens.icone));
    const auto limite = std::chrono::steady_clock::now() + liens.horloge.enTempsReel(DELAI_PAGE);

    std::vector<std::thread> taches;
    taches.emplace_back([&] { attendreQuitter(*t, liens.quitter); });
    taches.emplace_back([&] { limiterDemarrage(*t, limite); });
    if (o.Confirmer) taches.emplace_back([&] { veiller(*t, liens, o); });
    f->Run();
    {
        std::lock_guard garde(t->verrou);
        t->fenetre = nullptr;
        t->fini = true;
        t->fin.notify_all();
    }
    // A task may be waiting for a dialog on this thread: keep the loop served while they end.
    pendantBoucle([&taches] {
        for (auto& tache : taches) tache.join();
    });
    f.reset();

    if (t->abandon) {
        journal::jalonDemarrage("délai dépassé : mode de secours");
        return passerAuSecours(Retard::Page);
    }
    if (!t->pageChargee && !t->parSignal) journal::jalonDemarrage("fenêtre fermée par l'utilisateur pendant le démarrage");
    return true;
}

bool ouvrirHorsDeLaFenetre(const std::string& url, const std::function<bool(const std::string&)>& ouvrir) {
    return serveur::lienAutorise(url) && ouvrir(url);
}

void mettreAuPremierPlan() {
    std::shared_ptr<Titulaire> t;
    {
        std::lock_guard garde(verrouCourante);
        t = fenetreCourante.lock();
    }
    if (t) t->surLaFenetre([](vue::Fenetre& f) { f.Present(); });
}

void pendantBoucle(const std::function<void()>& fonction) {
    if (boucleSurCeFil) vue::servirPendant(fonction);
    else fonction();
}

}  // namespace tessaro::fenetre
