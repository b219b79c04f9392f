// The routes through which the page opens, saves, lists, reads, writes and shows files.
#pragma once

#include <mutex>
#include <string>

#include "files/dialogues.h"
#include "files/fichiers.h"
#include "files/memorises.h"
#include "server/routes.h"

namespace tessaro::fichiers {

// What the file routes share with the rest of the program.
struct ContexteFichiers {
    std::mutex& verrouChemins;    // guards fichierInitial
    std::string& fichierInitial;  // the project named on the command line, taken once
    FichiersAutorises& fichiers;
    DossiersAutorises& dossiers;
    Dialogues& dialogues;
    // Files opened, chosen or saved through the dialogs in earlier runs (none: nothing remembered).
    FichiersMemorises* memorises = nullptr;
};

// Body limits of the routes that carry whole files.
inline constexpr std::size_t LIMITE_TEXTE = 200 * serveur::MIO;
inline constexpr std::size_t LIMITE_BINAIRE = std::size_t{4} * 1024 * serveur::MIO;

// "/api/fichier": the initial file read as a project, once; null afterwards.
void routeFichierInitial(serveur::TableRoutes& table, ContexteFichiers& contexte);

// "/api/ouvrir", "/api/enregistrer", "/api/choisir", "/api/choisir-dossier", "/api/ecrire-bin",
// "/api/projets", "/api/lire", "/api/montrer", "/api/ecrire", in this order.
void routesFichiers(serveur::TableRoutes& table, ContexteFichiers& contexte);

// The page may write the path with "/api/ecrire": a file it opened, chose or wrote, a file below a
// folder the user picked, a file remembered from the dialogs of an earlier run, or a ".tsolar"
// project below one of the program's projects folders.
bool ecritureAutorisee(const std::string& chemin, const ContexteFichiers& contexte);

}  // namespace tessaro::fichiers
