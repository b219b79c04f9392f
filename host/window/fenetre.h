// The program's own window: a web view that shows the start screen at once, then the application
// page from the local server, and runs until it closes. It owns the close protocol (the page may
// save first) and the watchdog (a reload is offered when the page stops giving signs of life), and
// tells its caller when the web view cannot be used, so that the browser fallback opens instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/vie.h"
#include "window/horloge.h"

namespace tessaro::fenetre {

// The options of one window.
struct optFenetre {
    std::string Titre;       // window title, and title of the splash and of the start screen
    unsigned L = 0;          // initial width in pixels (0 gives 640)
    unsigned H = 0;          // initial height in pixels (0 gives 480)
    bool Max = false;        // open maximised
    std::string Donnees;     // the web view's data folder; empty gives "WebKitGTK" in the local data folder
    bool Confirmer = false;  // application window: closing asks the page first, watchdog on
    bool Migrer = false;     // carry the fallback browser's stored page data over (see fenetre.cpp)
};

// What the window uses from the running program.
struct LiensFenetre {
    std::uint16_t port = 0;               // the local API server
    serveur::Vie& vie;                    // the page's life signals
    serveur::SignalQuitter& quitter;      // one value closes the window without asking the page
    std::string_view icone;               // the program's PNG icon
    const Horloge& horloge = Horloge::duProcessus();
};

// Runs on the main thread and returns when the window is gone: true when it ran (or the user closed
// it during the start), false when the web view cannot be used and nothing is left open.
bool fenetreNative(const LiensFenetre& liens, const optFenetre& options);

// The start screen: waits for the server, then loads the application page. An empty title gives
// the product title.
std::string ecranDemarrage(std::uint16_t port, std::string_view titre, std::string_view icone);
// Writes the start screen to "demarrage-PORT.html" in the local data folder and answers its
// "file:///…" URL (the path percent-encoded), or empty when it cannot be written.
std::string fichierDemarrage(std::uint16_t port, std::string_view titre, std::string_view icone);

// A navigation of the page to another site: handed to the desktop's opener only with the schemes a
// link of the page may use (those of /api/lien); any other address is dropped. True when opened.
bool ouvrirHorsDeLaFenetre(const std::string& url, const std::function<bool(const std::string&)>& ouvrir);

// Brings the program's window to the front (nothing when no window runs).
void mettreAuPremierPlan();

// Runs the function on a helper thread while this thread keeps serving the toolkit's loop, when
// the window made this thread the toolkit's (dialogs asked by requests stay answered); otherwise
// runs it here.
void pendantBoucle(const std::function<void()>& fonction);

}  // namespace tessaro::fenetre
