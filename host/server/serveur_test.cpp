// The real server on a free loopback port, driven by a raw socket client.
#include "server/serveur.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "server/ecrivains.h"

namespace tessaro::serveur {
namespace {

using namespace std::chrono_literals;

// Sends raw bytes and reads until the server closes or 3 s pass.
std::string echanger(std::uint16_t port, const std::string& envoi, bool attendreFermeture = true) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) return "connexion impossible";
    ::send(s, envoi.data(), envoi.size(), MSG_NOSIGNAL);
    std::string recu;
    char tampon[65536];
    auto fin = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < fin) {
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            if (!attendreFermeture && recu.find("\r\n\r\n") != std::string::npos) break;
            continue;
        }
        ssize_t n = ::recv(s, tampon, sizeof tampon, 0);
        if (n <= 0) break;
        recu.append(tampon, static_cast<std::size_t>(n));
    }
    ::close(s);
    return recu;
}

std::string ligneStatut(const std::string& reponse) { return reponse.substr(0, reponse.find("\r\n")); }

class ServeurBouclage : public ::testing::Test {
protected:
    void SetUp() override {
        table_.ajouter("/api/echo", [this](const Requete& q, Reponse& r) {
            ++appels_;
            envoyerJSON(r, {{"corps", q.corps}, {"k", q.parametre("k")}});
        }, 1024);
        table_.ajouter("/api/bloque", [this](const Requete&, Reponse& r) {
            debloquer_.get_future().wait_for(5s);
            envoyerJSON(r, true);
        });
        Route flux{"/api/flux", nullptr, Acces::Garde, 1024};
        flux.gestionnaireFlux = [](const Requete&, LecteurCorps& corps, Reponse& r) {
            std::string lu;
            char morceau[7];
            for (long n; (n = corps.lire(morceau, sizeof morceau)) > 0;) lu.append(morceau, static_cast<std::size_t>(n));
            envoyerJSON(r, {{"corps", lu}});
        };
        table_.ajouter(std::move(flux));
        Route document{"/api/document", [this](const Requete&, Reponse& r) {
            ++appels_;
            envoyerJSON(r, true);
        }, Acces::Garde, 1024};
        document.erreurTropGros = "document trop gros";
        table_.ajouter(std::move(document));
        table_.ajouter("/", [](const Requete&, Reponse& r) { envoyerIntrouvable(r); });
        std::string erreur;
        serveur_ = Serveur::ecouter(0, erreur);
        ASSERT_TRUE(serveur_) << erreur;
        garde_ = {serveur_->port(), "0123456789abcdef0123456789abcdef"};
        serveur_->servir(table_, garde_);
    }
    void TearDown() override { serveur_->arreter(); }

    std::string requete(const std::string& methode, const std::string& cible, const std::string& corps = "",
                        const std::string& autres = "") {
        return methode + " " + cible + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(garde_.port) +
               "\r\nX-Jeton: " + garde_.jeton + "\r\nConnection: close\r\n" + autres +
               (corps.empty() && methode == "GET" ? "" : "Content-Length: " + std::to_string(corps.size()) + "\r\n") +
               "\r\n" + corps;
    }

    TableRoutes table_;
    ContexteGarde garde_;
    std::unique_ptr<Serveur> serveur_;
    std::atomic<int> appels_{0};
    std::promise<void> debloquer_;
};

TEST_F(ServeurBouclage, RequeteGardeeServieAvecNoStore) {
    std::string r = echanger(garde_.port, requete("POST", "/api/echo?k=cl%C3%A9", "{\"a\":1}"));
    EXPECT_EQ(ligneStatut(r), "HTTP/1.1 200 OK");
    EXPECT_NE(r.find("Cache-Control: no-store"), std::string::npos);
    EXPECT_NE(r.find("{\"corps\":\"{\\\"a\\\":1}\",\"k\":\"clé\"}\n"), std::string::npos);
}

TEST_F(ServeurBouclage, RequetesMalformeesRefuseesSansAppelerLeGestionnaire) {
    const std::string hote = "Host: 127.0.0.1:" + std::to_string(garde_.port) + "\r\nX-Jeton: " + garde_.jeton + "\r\n";
    struct Cas {
        std::string envoi;
        const char* statut;
    };
    const Cas cas[] = {
        {"POST /api/echo HTTP/1.1\r\n" + hote + "Content-Length: 2000\r\n\r\n" + std::string(2000, 'x'),
         "HTTP/1.1 413 Payload Too Large"},
        {"POST /api/echo HTTP/1.1\r\n" + hote + "Transfer-Encoding: chunked\r\n\r\n800\r\n" + std::string(2048, 'x') +
             "\r\n0\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"GET /api/echo HTTP/1.1\r\n" + hote + "X-Long: " + std::string(20000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"POST /api/echo HTTP/1.1\r\n" + hote + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"POST /api/echo HTTP/1.1\r\n" + hote + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", "HTTP/1.1 400 Bad Request"},
        {"GET /api/echo HTTP/1.1\r\n" + hote + "Mauvaise ligne sans deux-points\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const Cas& c : cas) EXPECT_EQ(ligneStatut(echanger(garde_.port, c.envoi)), c.statut) << c.envoi.substr(0, 120);
    EXPECT_EQ(appels_, 0);
}

TEST_F(ServeurBouclage, CorpsTropGrosRefuseAvecLErreurDeLaRoute) {
    // Announced or found while reading, a body over the limit gets the route's JSON error, status 200.
    const std::string hote = "Host: 127.0.0.1:" + std::to_string(garde_.port) + "\r\nX-Jeton: " + garde_.jeton + "\r\n";
    const std::string envois[] = {
        "POST /api/document HTTP/1.1\r\n" + hote + "Content-Length: 314572801\r\n\r\n" + std::string(100, 'x'),
        "POST /api/document HTTP/1.1\r\n" + hote + "Transfer-Encoding: chunked\r\n\r\n800\r\n" + std::string(2048, 'x') +
            "\r\n0\r\n\r\n",
    };
    for (const std::string& envoi : envois) {
        const std::string r = echanger(garde_.port, envoi);
        EXPECT_EQ(ligneStatut(r), "HTTP/1.1 200 OK") << envoi.substr(0, 80);
        EXPECT_NE(r.find("Content-Type: application/json"), std::string::npos);
        EXPECT_NE(r.find("\r\n\r\n{\"erreur\":\"document trop gros\"}\n"), std::string::npos) << r;
    }
    EXPECT_EQ(appels_, 0);
    EXPECT_EQ(ligneStatut(echanger(garde_.port, requete("POST", "/api/document", std::string(1024, 'x')))), "HTTP/1.1 200 OK");
    EXPECT_EQ(appels_, 1);
}

TEST_F(ServeurBouclage, RefusAvantLectureDuCorps) {
    std::string envoi = "POST /api/echo HTTP/1.1\r\nHost: localhost:1\r\nContent-Length: 5\r\n\r\nabcde";
    std::string r = echanger(garde_.port, envoi);
    EXPECT_EQ(ligneStatut(r), "HTTP/1.1 403 Forbidden");
    EXPECT_NE(r.find("refusé"), std::string::npos);
    EXPECT_EQ(appels_, 0);
}

TEST_F(ServeurBouclage, AttenteDeContinuationPuisCorps) {
    // curl announces large bodies with "Expect: 100-continue" and waits for the interim answer.
    std::string r = echanger(garde_.port, requete("POST", "/api/echo", "abc", "Expect: 100-continue\r\n"));
    EXPECT_EQ(ligneStatut(r), "HTTP/1.1 100 Continue");
    EXPECT_NE(r.find("HTTP/1.1 200 OK"), std::string::npos);
}

TEST_F(ServeurBouclage, ConnexionPersistantePourPlusieursRequetes) {
    std::string une = requete("GET", "/api/echo?k=1");
    une.replace(une.find("Connection: close\r\n"), 19, "");
    std::string r = echanger(garde_.port, une + requete("GET", "/api/echo?k=2"));
    EXPECT_NE(r.find("\"k\":\"1\""), std::string::npos);
    EXPECT_NE(r.find("\"k\":\"2\""), std::string::npos);
}

TEST_F(ServeurBouclage, UnGestionnaireBloqueNArretePasLesAutres) {
    auto bloquee = std::async(std::launch::async, [this] { return echanger(garde_.port, requete("GET", "/api/bloque")); });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ligneStatut(echanger(garde_.port, requete("GET", "/api/echo"))), "HTTP/1.1 200 OK");
    debloquer_.set_value();
    EXPECT_EQ(ligneStatut(bloquee.get()), "HTTP/1.1 200 OK");
}

TEST_F(ServeurBouclage, CheminInconnuSousApi) {
    std::string sansJeton =
        "GET /api/x HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(garde_.port) + "\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(ligneStatut(echanger(garde_.port, sansJeton)), "HTTP/1.1 403 Forbidden");
    std::string r = echanger(garde_.port, requete("GET", "/api/x"));
    EXPECT_EQ(ligneStatut(r), "HTTP/1.1 404 Not Found");
    EXPECT_NE(r.find("404 page not found"), std::string::npos);
}

TEST_F(ServeurBouclage, CorpsLuParLeGestionnaireAuFilDeLArrivee) {
    std::string r = echanger(garde_.port, requete("POST", "/api/flux", std::string(1000, 'a') + "fin"));
    EXPECT_EQ(ligneStatut(r), "HTTP/1.1 200 OK");
    EXPECT_NE(r.find("{\"corps\":\"" + std::string(1000, 'a') + "fin\"}"), std::string::npos);
    const std::string hote = "Host: 127.0.0.1:" + std::to_string(garde_.port) + "\r\nX-Jeton: " + garde_.jeton + "\r\n";
    const std::string trop = "POST /api/flux HTTP/1.1\r\n" + hote + "Transfer-Encoding: chunked\r\n\r\n800\r\n" +
                             std::string(2048, 'x') + "\r\n0\r\n\r\n";
    EXPECT_EQ(ligneStatut(echanger(garde_.port, trop)), "HTTP/1.1 413 Payload Too Large");
}

TEST(Serveur, PortOccupeSignale) {
    std::string erreur;
    auto premier = Serveur::ecouter(0, erreur);
    ASSERT_TRUE(premier);
    EXPECT_FALSE(Serveur::ecouter(premier->port(), erreur));
    EXPECT_FALSE(erreur.empty());
}

}  // namespace
}  // namespace tessaro::serveur
