// The route table: exact paths, and paths ending in "/" that cover everything below them
// ("/" receives every path no other route matches).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http.h"

namespace tessaro::serveur {

using Gestionnaire = std::function<void(const Requete&, Reponse&)>;

// The body of a request read piece by piece, for routes whose bodies are too large to hold in memory.
class LecteurCorps {
public:
    virtual ~LecteurCorps() = default;
    // Copies up to taille bytes of the body: the count, 0 at its end, -1 when it cannot be read
    // whole (connection lost or silent, body over the route's limit).
    virtual long lire(char* tampon, std::size_t taille) = 0;
};

// A body already held as text (requests built by tests).
class LecteurTexte : public LecteurCorps {
public:
    explicit LecteurTexte(std::string_view texte) : reste_(texte) {}
    long lire(char* tampon, std::size_t taille) override;

private:
    std::string_view reste_;
};

// A handler that reads the body itself; Requete::corps is then empty.
using GestionnaireFlux = std::function<void(const Requete&, LecteurCorps&, Reponse&)>;

// Body limits of the routes.
inline constexpr std::size_t KIO = 1024;
inline constexpr std::size_t MIO = 1024 * KIO;
inline constexpr std::size_t LIMITE_CORPS_DEFAUT = 64 * KIO;

enum class Acces {
    Garde,   // Host check, then the access token for paths under /api/
    Libre,   // no guard (icons, the hand-over of a later start)
};

struct Route {
    std::string chemin;
    Gestionnaire gestionnaire;
    Acces acces = Acces::Garde;
    std::size_t limiteCorps = LIMITE_CORPS_DEFAUT;
    // When set, it runs in place of gestionnaire and reads the body as it arrives.
    GestionnaireFlux gestionnaireFlux = nullptr;
    // When set, a body over the limit is answered like the route's other failures, status 200 and
    // {"erreur": this text}, instead of status 413.
    std::string erreurTropGros{};
};

class TableRoutes {
public:
    void ajouter(Route route);
    void ajouter(std::string chemin, Gestionnaire g, std::size_t limiteCorps = LIMITE_CORPS_DEFAUT) {
        ajouter(Route{std::move(chemin), std::move(g), Acces::Garde, limiteCorps});
    }
    // The exact route of the path, else the longest subtree route ("…/") that contains it, else null.
    const Route* trouver(std::string_view chemin) const;
    std::vector<std::string> chemins() const;

private:
    std::vector<Route> routes_;
};

}  // namespace tessaro::serveur
