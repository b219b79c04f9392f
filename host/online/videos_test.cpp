// The video route: only "<tutos|formation>/<stem>.mp4" names, the file when it is there, a clear
// "not available yet" otherwise.
#include "online/videos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tessaro::online {
namespace {

TEST(Videos, SeulsLesNomsDeVideosDuProgramme) {
    struct Cas { const char* nom; bool valide; };
    const Cas cas[] = {
        {"tutos/01-ouvrir.mp4", true},  {"formation/12-chantier.mp4", true},
        {"tutos/../x.mp4", false},      {"tutos/a/b.mp4", false},        {"autre/x.mp4", false},
        {"tutos/X.mp4", false},         {"tutos/.mp4", false},           {"tutos/x.mp4.exe", false},
        {"tutos/x", false},             {"tutos", false},                {"/etc/passwd", false},
    };
    for (const Cas& c : cas) EXPECT_EQ(nomVideoValide(c.nom), c.valide) << c.nom;
}

TEST(Videos, FichierPresentSinonMessageClair) {
    char modele[] = "/tmp/videos-XXXXXX";
    const std::string dossier = mkdtemp(modele);
    std::filesystem::create_directories(dossier + "/videos/tutos");
    std::ofstream(dossier + "/videos/tutos/01-ouvrir.mp4") << "MP4";
    serveur::TableRoutes table;
    routesVideos(table, dossier);
    const auto appeler = [&table](const std::string& chemin) {
        serveur::Requete q;
        q.chemin = chemin;
        serveur::Reponse r;
        table.trouver(q.chemin)->gestionnaire(q, r);
        return r;
    };
    const serveur::Reponse presente = appeler("/video/tutos/01-ouvrir.mp4");
    EXPECT_EQ(presente.statut, 200);
    EXPECT_EQ(presente.corps, "MP4");
    const serveur::Reponse absente = appeler("/video/tutos/02-projet.mp4");
    EXPECT_EQ(absente.statut, 404);
    EXPECT_EQ(absente.corps, VIDEO_ABSENTE);
    EXPECT_EQ(appeler("/video/tutos/../../secret.mp4").statut, 400);
    std::filesystem::remove_all(dossier);
}

}  // namespace
}  // namespace tessaro::online
