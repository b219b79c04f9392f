#include "online/videos.h"

#include "commun/codage.h"

namespace tessaro::online {

namespace {

constexpr std::string_view PREFIXE = "/video/";
constexpr std::string_view EXTENSION = ".mp4";

bool caractereDeNom(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

void texte(serveur::Reponse& r, int statut, std::string_view corps) {
    r.statut = statut;
    r.fixerEntete("Content-Type", "text/plain; charset=utf-8");
    r.corps = std::string(corps);
}

}  // namespace

bool nomVideoValide(std::string_view nom) {
    const std::size_t barre = nom.find('/');
    if (barre == std::string_view::npos) return false;
    const std::string_view dossier = nom.substr(0, barre);
    if (dossier != "tutos" && dossier != "formation") return false;
    std::string_view fichier = nom.substr(barre + 1);
    if (fichier.size() <= EXTENSION.size() || fichier.substr(fichier.size() - EXTENSION.size()) != EXTENSION) return false;
    fichier.remove_suffix(EXTENSION.size());
    for (char c : fichier)
        if (!caractereDeNom(c)) return false;
    return true;
}

void routesVideos(serveur::TableRoutes& table, std::string dossierLocal) {
    table.ajouter(std::string(PREFIXE), [dossier = std::move(dossierLocal)](const serveur::Requete& q, serveur::Reponse& r) {
        const std::string_view nom = std::string_view(q.chemin).substr(PREFIXE.size());
        if (!nomVideoValide(nom)) return texte(r, 400, "nom de vidéo refusé");
        auto contenu = lireFichier(dossier + "/videos/" + std::string(nom));
        if (!contenu) return texte(r, 404, VIDEO_ABSENTE);
        r.fixerEntete("Content-Type", "video/mp4");
        r.corps = std::move(*contenu);
    });
}

}  // namespace tessaro::online
