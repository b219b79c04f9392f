// The application mode: the life of the design program from the single-instance check to the
// shutdown.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "files/fichiers.h"
#include "files/memorises.h"
#include "server/vie.h"
#include "window/horloge.h"

namespace tessaro {

// Values shared by the application's handlers, created once per process.
struct EtatApplication {
    std::uint16_t port = 0;
    std::string jeton;
    std::string secretInstance;

    // The paths lock guards the initial file and the pending file list; the allowed lists lock themselves.
    std::mutex verrouChemins;
    std::string fichierInitial;
    std::vector<std::string> fichiersEnAttente;
    fichiers::FichiersAutorises fichiersAutorises;
    fichiers::DossiersAutorises dossiersAutorises;
    // Files remembered from the dialogs of every run (set once the settings store exists).
    fichiers::FichiersMemorises* fichiersMemorises = nullptr;

    std::atomic<bool> fermerDemande{false};
    std::atomic<bool> interfaceChargee{false};
    serveur::Vie vie{fenetre::Horloge::duProcessus().fonction()};
    serveur::SignalQuitter quitter;

    // Brings the program's window to the front (set by the window; nothing without one).
    std::function<void()> premierPlan = [] {};
};

// Runs the application mode; returns when the program is to end (exit status).
int lancerApplication(const std::string& fichier);

}  // namespace tessaro
