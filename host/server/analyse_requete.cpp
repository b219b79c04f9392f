#include "server/analyse_requete.h"

#include <limits>

#include "server/serveur.h"

namespace tessaro::serveur {

namespace http = boost::beast::http;

void configurerAnalyseurEntete(http::request_parser<http::empty_body>& analyseur) {
    analyseur.header_limit(LIMITE_ENTETES);
    // The parser's default body limit (1 MiB) would refuse a larger announced length while reading the
    // head. (An empty limit compares as smaller than any length in this Boost version.)
    analyseur.body_limit(std::numeric_limits<std::uint64_t>::max());
}

bool longueurAdmise(const http::request_parser<http::empty_body>& analyseur, std::size_t limite) {
    const auto longueur = analyseur.content_length();
    return !longueur || *longueur <= limite;
}

Requete requeteDepuis(const http::request_header<>& entete) {
    Requete r;
    r.methode = std::string(entete.method_string());
    std::string_view cible(entete.target().data(), entete.target().size());
    std::size_t q = cible.find('?');
    r.chemin = decoderPourcent(cible.substr(0, q), false);
    if (q != std::string_view::npos) r.requete = std::string(cible.substr(q + 1));
    for (const auto& champ : entete)
        r.entetes.emplace_back(std::string(champ.name_string()), std::string(champ.value()));
    return r;
}

}  // namespace tessaro::serveur
