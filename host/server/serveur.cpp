#include "server/serveur.h"

#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <exception>
#include <limits>

#include "server/analyse_requete.h"
#include "server/ecrivains.h"

namespace tessaro::serveur {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct Serveur::Etat {
    net::io_context io;
    tcp::acceptor accepteur{io};
    const TableRoutes* table = nullptr;
    const ContexteGarde* garde = nullptr;
    std::atomic<bool> arrete{false};
    std::mutex mutex;
    std::condition_variable fini;
    std::set<int> connexions;
};

namespace {

// How long the rest of a refused body is read and dropped at most.
constexpr std::chrono::milliseconds DELAI_ECARTER{60'000};

// A socket whose reads and writes give up after a delay, so that a silent or stalled peer
// cannot hold a connection thread for ever. Blocking reads on the socket itself would ignore
// SO_RCVTIMEO, hence the poll before each operation.
class FluxDelai {
public:
    FluxDelai(tcp::socket& socket, int delaiMs) : socket_(socket), delaiMs_(delaiMs) {}

    template <class Tampons>
    std::size_t read_some(const Tampons& tampons, beast::error_code& ec) {
        if (!attendre(POLLIN, ec)) return 0;
        return socket_.read_some(tampons, ec);
    }
    template <class Tampons>
    std::size_t read_some(const Tampons& tampons) {
        beast::error_code ec;
        std::size_t n = read_some(tampons, ec);
        if (ec) throw beast::system_error(ec);
        return n;
    }
    template <class Tampons>
    std::size_t write_some(const Tampons& tampons, beast::error_code& ec) {
        if (!attendre(POLLOUT, ec)) return 0;
        return socket_.write_some(tampons, ec);
    }
    template <class Tampons>
    std::size_t write_some(const Tampons& tampons) {
        beast::error_code ec;
        std::size_t n = write_some(tampons, ec);
        if (ec) throw beast::system_error(ec);
        return n;
    }

    // After an answer given before the request's body was read: ends the sending side and reads and
    // drops what the client still sends, until it closes or `delai` passes. Closing a socket that holds
    // unread bytes resets the connection, and the client (a browser still uploading) would lose the answer.
    void ecarterReste(std::chrono::milliseconds delai) {
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        const auto fin = std::chrono::steady_clock::now() + delai;
        char tampon[64 * 1024];
        while (!ec) {
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
            if (reste.count() <= 0 || !attendre(POLLIN, ec, static_cast<int>(reste.count()))) break;
            if (socket_.read_some(net::buffer(tampon), ec) == 0) break;
        }
    }

private:
    bool attendre(short evenement, beast::error_code& ec) { return attendre(evenement, ec, delaiMs_); }
    bool attendre(short evenement, beast::error_code& ec, int delaiMs) {
        pollfd p{socket_.native_handle(), evenement, 0};
        int r;
        do r = ::poll(&p, 1, delaiMs);
        while (r < 0 && errno == EINTR);
        if (r <= 0) {
            ec = beast::error::timeout;
            return false;
        }
        return true;
    }

    tcp::socket& socket_;
    int delaiMs_;
};

void ecrireReponse(FluxDelai& flux, const Reponse& reponse, bool garder, unsigned version) {
    http::response<http::string_body> sortie;
    sortie.version(version);
    sortie.result(static_cast<unsigned>(reponse.statut));
    for (const auto& [nom, valeur] : reponse.entetes) sortie.set(nom, valeur);
    sortie.body() = reponse.corps;
    sortie.keep_alive(garder);
    sortie.prepare_payload();
    beast::error_code ec;
    http::write(flux, sortie, ec);
}

void ecrireErreurProtocole(FluxDelai& flux, int statut) {
    Reponse r;
    r.statut = statut;
    r.fixerEntete("Content-Type", "text/plain; charset=utf-8");
    r.corps = std::to_string(statut) + " " + std::string(http::obsolete_reason(static_cast<http::status>(statut)));
    ecrireReponse(flux, r, false, 11);
}

// A body over the route's limit, refused before it is read whole: the route's own error answer when it
// has one, else status 413. The rest of the body is dropped so that the client reads the answer; the
// connection is closed afterwards.
void refuserTropGros(FluxDelai& flux, const Route* route, unsigned version) {
    if (!route || route->erreurTropGros.empty()) {
        ecrireErreurProtocole(flux, 413);
    } else {
        Reponse r;
        envoyerJSON(r, {{"erreur", route->erreurTropGros}});
        ecrireReponse(flux, r, false, version);
    }
    flux.ecarterReste(DELAI_ECARTER);
}

bool finDeConnexion(const beast::error_code& ec) {
    return ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
           ec == net::error::connection_reset || ec == net::error::broken_pipe ||
           ec == net::error::bad_descriptor || ec == net::error::operation_aborted;
}

bool autoriser(const Route* route, const ContexteGarde& garde, const Requete& requete, Reponse& reponse) {
    if (route && route->acces == Acces::Libre) return true;
    return passerGarde(requete, garde, reponse);
}

void executer(const Route* route, const Requete& requete, LecteurCorps& corps, Reponse& reponse) {
    if (!route) {
        envoyerIntrouvable(reponse);
        return;
    }
    try {
        if (route->gestionnaireFlux) route->gestionnaireFlux(requete, corps, reponse);
        else route->gestionnaire(requete, reponse);
    } catch (const std::exception& e) {
        envoyerErreurJSON(reponse, 500, std::string("erreur interne : ") + e.what());
    }
}

void executer(const Route* route, const Requete& requete, Reponse& reponse) {
    LecteurTexte corps(requete.corps);
    executer(route, requete, corps, reponse);
}

// The body read from the connection as the handler asks for it, through a caller-provided buffer.
class LecteurConnexion : public LecteurCorps {
public:
    LecteurConnexion(FluxDelai& flux, beast::flat_buffer& tampon, http::request_parser<http::empty_body>&& entete,
                     std::size_t limite)
        : flux_(flux), tampon_(tampon), analyseur_(std::move(entete)) {
        analyseur_.body_limit(limite);
    }

    long lire(char* destination, std::size_t taille) override {
        if (erreur_) return -1;
        while (!analyseur_.is_done()) {
            auto& corps = analyseur_.get().body();
            corps.data = destination;
            corps.size = taille;
            beast::error_code ec;
            http::read(flux_, tampon_, analyseur_, ec);
            if (ec == http::error::need_buffer) ec = {};
            if (ec) {
                erreur_ = ec;
                return -1;
            }
            const std::size_t lus = taille - corps.size;
            if (lus > 0) return static_cast<long>(lus);
        }
        return 0;
    }

    // Reads and drops what the handler left, so that its answer reaches a client still sending.
    void viderReste() {
        char poubelle[16 * 1024];
        while (lire(poubelle, sizeof poubelle) > 0) {
        }
    }

    const beast::error_code& erreur() const { return erreur_; }

private:
    FluxDelai& flux_;
    beast::flat_buffer& tampon_;
    http::request_parser<http::buffer_body> analyseur_;
    beast::error_code erreur_;
};

}  // namespace

void servirConnexion(std::shared_ptr<Serveur::Etat> etat, int descripteur);

void traiter(const TableRoutes& table, const ContexteGarde& garde, const Requete& requete, Reponse& reponse) {
    const Route* route = table.trouver(requete.chemin);
    if (autoriser(route, garde, requete, reponse)) executer(route, requete, reponse);
}

Serveur::Serveur(std::shared_ptr<Etat> etat, std::uint16_t port) : etat_(std::move(etat)), port_(port) {}

Serveur::~Serveur() { arreter(); }

std::unique_ptr<Serveur> Serveur::ecouter(std::uint16_t port, std::string& erreur) {
    auto etat = std::make_shared<Etat>();
    beast::error_code ec;
    tcp::endpoint adresse(net::ip::make_address_v4("127.0.0.1"), port);
    auto& a = etat->accepteur;
    a.open(adresse.protocol(), ec);
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind(adresse, ec);
    if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        erreur = ec.message();
        return nullptr;
    }
    std::uint16_t lie = a.local_endpoint(ec).port();
    return std::unique_ptr<Serveur>(new Serveur(std::move(etat), lie));
}

void Serveur::servir(const TableRoutes& table, const ContexteGarde& garde) {
    etat_->table = &table;
    etat_->garde = &garde;
    accepteur_ = std::thread([this] { accepter(); });
}

void Serveur::accepter() {
    Etat& e = *etat_;
    while (!e.arrete) {
        {
            std::unique_lock verrou(e.mutex);
            e.fini.wait(verrou, [&e] { return e.arrete || e.connexions.size() < CONNEXIONS_MAX; });
        }
        if (e.arrete) break;
        tcp::socket socket(e.io);
        beast::error_code ec;
        e.accepteur.accept(socket, ec);
        if (e.arrete) break;
        if (ec) {
            // Out of descriptors or a connection aborted before it was accepted: try again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        socket.set_option(tcp::no_delay(true), ec);
        int descripteur = socket.release(ec);
        {
            std::lock_guard verrou(e.mutex);
            e.connexions.insert(descripteur);
        }
        std::thread(servirConnexion, etat_, descripteur).detach();
    }
}

void servirConnexion(std::shared_ptr<Serveur::Etat> etat, int descripteur) {
    {
        tcp::socket socket(etat->io, tcp::v4(), descripteur);
        FluxDelai flux(socket, DELAI_INACTIVITE_MS);
        beast::flat_buffer tampon;
        for (bool garder = true; garder && !etat->arrete;) {
            http::request_parser<http::empty_body> analyseurEntete;
            configurerAnalyseurEntete(analyseurEntete);
            beast::error_code ec;
            http::read_header(flux, tampon, analyseurEntete, ec);
            if (ec) {
                if (ec == http::error::header_limit) ecrireErreurProtocole(flux, 431);
                else if (!finDeConnexion(ec)) ecrireErreurProtocole(flux, 400);
                break;
            }
            const auto& entete = analyseurEntete.get();
            // Read now: the header's parser is handed on to the body's reader below.
            const unsigned version = entete.version();
            Requete requete = requeteDepuis(entete);
            const Route* route = etat->table->trouver(requete.chemin);
            Reponse reponse;
            garder = entete.keep_alive();
            if (autoriser(route, *etat->garde, requete, reponse)) {
                const std::size_t limite = route ? route->limiteCorps : LIMITE_CORPS_DEFAUT;
                if (!longueurAdmise(analyseurEntete, limite)) {
                    refuserTropGros(flux, route, version);
                    break;
                }
                if (beast::iequals(entete[http::field::expect], "100-continue")) {
                    http::response<http::empty_body> continuer{http::status::continue_, entete.version()};
                    http::write(flux, continuer, ec);
                }
                if (route && route->gestionnaireFlux) {
                    LecteurConnexion corps(flux, tampon, std::move(analyseurEntete), limite);
                    executer(route, requete, corps, reponse);
                    corps.viderReste();
                    if (corps.erreur()) {
                        if (corps.erreur() == http::error::body_limit) refuserTropGros(flux, route, version);
                        else if (!finDeConnexion(corps.erreur())) ecrireErreurProtocole(flux, 400);
                        break;
                    }
                    ecrireReponse(flux, reponse, garder, version);
                    continue;
                }
                http::request_parser<http::string_body> analyseur(std::move(analyseurEntete));
                analyseur.body_limit(limite);
                http::read(flux, tampon, analyseur, ec);
                if (ec) {
                    if (ec == http::error::body_limit) refuserTropGros(flux, route, version);
                    else if (!finDeConnexion(ec)) ecrireErreurProtocole(flux, 400);
                    break;
                }
                requete.corps = std::move(analyseur.get().body());
                executer(route, requete, reponse);
            } else if (!analyseurEntete.is_done()) {
                // Refused before its body was read: the connection cannot be reused.
                garder = false;
            }
            ecrireReponse(flux, reponse, garder, version);
        }
        beast::error_code ignore;
        socket.shutdown(tcp::socket::shutdown_both, ignore);
        // Forgotten before the descriptor is closed, so that arreter never shuts down a reused number.
        std::lock_guard verrou(etat->mutex);
        etat->connexions.erase(descripteur);
        etat->fini.notify_all();
    }
}

void Serveur::arreter() {
    Etat& e = *etat_;
    if (e.arrete.exchange(true)) return;
    {
        std::lock_guard verrou(e.mutex);
        for (int d : e.connexions) ::shutdown(d, SHUT_RDWR);
    }
    e.fini.notify_all();
    // Wakes the thread blocked in accept.
    ::shutdown(e.accepteur.native_handle(), SHUT_RDWR);
    if (accepteur_.joinable()) accepteur_.join();
    beast::error_code ignore;
    e.accepteur.close(ignore);
    std::unique_lock verrou(e.mutex);
    e.fini.wait_for(verrou, std::chrono::seconds(2), [&e] { return e.connexions.empty(); });
}

}  // namespace tessaro::serveur
