// The server's reading of one request from raw bytes: head through the server's parser and limits, the
// request record, the guard (Host and token), then the body with the default limit (chunked or not) and
// the lenient readers of bodies and query strings.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/analyse_requete.h"
#include "server/corps.h"
#include "server/garde.h"
#include "server/routes.h"

namespace http = boost::beast::http;
using namespace tessaro::serveur;

namespace {

// Feeds the parser the bytes it takes, as the socket loop does, until it is done, fails or the bytes run out
// (then the end of the stream is signalled, as a closed connection would).
template <class Analyseur>
bool lire(Analyseur& analyseur, std::string_view& reste, bool seulementEntete) {
    auto fini = [&] { return seulementEntete ? analyseur.is_header_done() : analyseur.is_done(); };
    boost::beast::error_code ec;
    while (!fini()) {
        const std::size_t lus = reste.empty() ? 0 : analyseur.put(boost::asio::buffer(reste.data(), reste.size()), ec);
        reste.remove_prefix(lus);
        if (ec && ec != http::error::need_more) return false;
        if (lus == 0) {
            if (seulementEntete) return false;
            analyseur.put_eof(ec);
            return !ec && analyseur.is_done();
        }
        ec = {};
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    std::string_view reste(reinterpret_cast<const char*>(donnees), taille);
    http::request_parser<http::empty_body> entete;
    configurerAnalyseurEntete(entete);
    entete.eager(false);
    if (!lire(entete, reste, true)) return 0;

    Requete requete = requeteDepuis(entete.get());
    Reponse reponse;
    const ContexteGarde garde{47831, "0123456789abcdef0123456789abcdef"};
    passerGarde(requete, garde, reponse);
    requete.parametre("chemin");
    requete.entete("Origin");

    if (!longueurAdmise(entete, LIMITE_CORPS_DEFAUT)) return 0;
    http::request_parser<http::string_body> corps(std::move(entete));
    corps.body_limit(LIMITE_CORPS_DEFAUT);
    if (!lire(corps, reste, false)) return 0;
    requete.corps = std::move(corps.get().body());
    CorpsJSON json(requete.corps);
    json.texte("chemin");
    json.booleen("force");
    json.valeur("valeur");
    compacterJSON(requete.corps);
    champFormulaire(requete.corps, "jeton");
    return 0;
}
