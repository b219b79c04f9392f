// The print engine's reading of DevTools messages: the bytes are cut into messages as the pipe's reader
// cuts them (NUL-separated, with a size cap), and handed one by one, as the browser's answers, to the
// whole printing conversation of one tab (create, attach, request filter, navigate, readiness, print,
// chunked stream). "@ID" in a message stands for the id of the last command sent, so that answers match.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "documents/moteur.h"
#include "documents/transport.h"

using namespace tessaro::documents;

namespace {

class CanalRejoue final : public Canal {
public:
    explicit CanalRejoue(std::deque<std::string> messages) : messages_(std::move(messages)) {}

    bool envoyer(std::string_view commande) override {
        auto c = nlohmann::json::parse(commande, nullptr, false);
        std::lock_guard verrou(mu_);
        if (ferme_) return false;
        dernierId_ = c.is_object() && c.contains("id") ? c["id"].dump() : "0";
        ++enAttente_;
        cv_.notify_all();
        return true;
    }
    // The next message once a command waits for its answer (or after 1 ms, so that an answer that matched
    // nothing cannot stall the conversation); false when none is left or the channel closed.
    bool recevoir(std::string& message, std::string& erreur) override {
        std::unique_lock verrou(mu_);
        cv_.wait_for(verrou, std::chrono::milliseconds(1), [&] { return ferme_ || enAttente_ > 0 || messages_.empty(); });
        if (ferme_ || messages_.empty()) {
            erreur = "fin des messages";
            return false;
        }
        message = std::move(messages_.front());
        messages_.pop_front();
        bool reponse = false;
        for (std::size_t i = message.find("@ID"); i != std::string::npos; i = message.find("@ID", i + 1)) {
            message.replace(i, 3, dernierId_);
            reponse = true;
        }
        if (reponse && enAttente_ > 0) --enAttente_;
        return true;
    }
    void fermer() override {
        std::lock_guard verrou(mu_);
        ferme_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::string> messages_;
    std::string dernierId_ = "0";
    int enAttente_ = 0;
    bool ferme_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    DecoupeMessages decoupe(4096);
    decoupe.ajouter(std::string_view(reinterpret_cast<const char*>(donnees), taille));
    std::deque<std::string> messages;
    for (std::string m; decoupe.suivant(m);) messages.push_back(m);
    if (decoupe.trop()) return 0;

    ClientDevTools client(std::make_unique<CanalRejoue>(std::move(messages)));
    const ReglagesOnglet reglages{2, std::chrono::milliseconds(0), std::chrono::milliseconds(0), true, 0};
    imprimerDansOnglet(client, "/tmp/document.html", reglages, std::chrono::steady_clock::now() + std::chrono::seconds(5));
    return 0;
}
