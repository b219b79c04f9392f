// The browser fallback: when the program's own window cannot show the page, Debian's Chromium
// shows it as an application window (no tabs, no address bar) with a private profile that is set
// up so the page works without permission prompts and without restoring earlier tabs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "window/fenetre.h"

namespace tessaro::secours {

struct FenetreNavigateur {
    std::string url;      // first page
    std::string profil;   // the browser's user-data folder
    unsigned largeur = 0;  // [px]
    unsigned hauteur = 0;  // [px]
    bool maximisee = false;
};

// The fallback profile of the application: "Fenetre" in the local data folder.
std::string dossierProfil();

// The command line of the browser at that path (program first). The sandbox is turned off only
// for root, which Chromium refuses to sandbox; background networking, component updates and sync
// are always off (the machine may be offline).
std::vector<std::string> argumentsNavigateur(const std::string& navigateur, const FenetreNavigateur& fenetre,
                                             bool administrateur);

// Finds the browser, prepares the profile and starts it without waiting: its process id, or 0 when
// no browser could be found or started.
int ouvrirFenetre(const FenetreNavigateur& fenetre);

// Allows, for the URL's origin, the microphone, camera, clipboard, position, downloads, pop-ups and
// file writes without a prompt, and blocks notifications, in the profile's "Default/Preferences".
// A URL without a host (a file URL) changes nothing.
void preregleProfil(const std::string& profil, const std::string& url);
// The same on the preferences object, for an origin pattern such as "http://127.0.0.1:47831,*".
nlohmann::json preferencesPreReglees(nlohmann::json preferences, const std::string& motifOrigine,
                                     const std::string& horodatage);
// Chromium's time stamps: microseconds since 1601-01-01 UTC, as decimal text.
std::string horodatageNavigateur(std::chrono::system_clock::time_point instant);

// Removes the profile's saved windows and tabs, so that it opens on the given page only.
void effacerSessionsProfil(const std::string& profil);

// Shows the application page in a Chromium application window (1400 × 900, maximised, the start
// screen first) and watches it and the page's life signals until the program is to end; the
// browser is then closed. False, after telling the user, when no browser could be started.
bool fenetreDeSecours(const fenetre::LiensFenetre& liens);

// Brings the fallback window to the front (a second start of the program); nothing when the
// fallback is not in use.
void mettreAuPremierPlan();

}  // namespace tessaro::secours
