#include "documents/taches.h"

#include <cstdlib>
#include <exception>
#include <thread>

#include "commun/codage.h"
#include "instance/journal.h"
#include "server/corps.h"
#include "server/ecrivains.h"

namespace tessaro::documents {

using nlohmann::json;

namespace {

constexpr std::size_t LIMITE_DOCUMENT = 300 * serveur::MIO;
constexpr const char* DOCUMENT_REFUSE = "document vide ou trop gros";
constexpr auto ESSAI_PERSISTANT = std::chrono::seconds(60);

bool moteurAncienDemande() {
    const char* v = std::getenv("TESSARO_PDF_ANCIEN");
    return v && *v;
}

// Runs the conversion; a fault inside it becomes the job's error and a journal line.
ResultatPDF convertirSansFaute(ConvertisseurPDF& convertisseur, const std::string& html) {
    try {
        return convertisseur.htmlVersPDF(html);
    } catch (const std::exception& e) {
        journal::journal(std::string("PDF : erreur interne ") + e.what());
        return {{}, std::string("erreur interne du moteur PDF (") + e.what() + ")"};
    }
}

json reponse(const ResultatPDF& r) {
    return r.ok() ? json{{"pdf", encoderBase64(r.pdf)}} : json{{"erreur", r.erreur}};
}

// A route taking a document: a body over the limit is refused before it is read, with the routes' error answer.
serveur::Route routeDocument(std::string chemin, serveur::Gestionnaire g) {
    serveur::Route r{std::move(chemin), std::move(g)};
    r.limiteCorps = LIMITE_DOCUMENT;
    r.erreurTropGros = DOCUMENT_REFUSE;
    return r;
}

}  // namespace

ResultatPDF MethodesMoteur::persistant(const std::string& html) { return moteur_.pdfPersistant(html, ESSAI_PERSISTANT); }
ResultatPDF MethodesMoteur::impression(const std::string& html) { return pdfImpression(html, {}); }
ResultatPDF MethodesMoteur::cdp(const std::string& html) { return pdfCDP(html, {}); }

ResultatPDF ConvertisseurPDF::pdfRapide(const std::string& html) {
    if (echecs_.load() > 3 || moteurAncienDemande()) return {{}, "moteur persistant désactivé"};
    ResultatPDF r;
    for (int essai = 1; essai <= 2; ++essai) {
        r = methodes_.persistant(html);
        if (r.ok()) {
            echecs_ = 0;
            return r;
        }
        journal::journal("PDF persistant, essai " + std::to_string(essai) + " : " + r.erreur);
        // A fresh browser for the next attempt, unless other documents are being printed in this one.
        if (methodes_.autresConversions() == 0) methodes_.arreterMoteur();
    }
    ++echecs_;
    return r;
}

ResultatPDF ConvertisseurPDF::htmlVersPDF(const std::string& html) {
    ResultatPDF rapide = pdfRapide(html);
    if (rapide.ok()) return rapide;
    std::lock_guard verrou(repli_);
    ResultatPDF m1 = methodes_.impression(html);
    if (m1.ok()) return m1;
    ResultatPDF m2 = methodes_.cdp(html);
    if (m2.ok()) return m2;
    journal::journal("PDF impossible : méthode 1 : " + m1.erreur + " ; méthode 2 : " + m2.erreur);
    return {{}, "PDF impossible (" + m1.erreur + " ; " + m2.erreur + ")"};
}

std::string TableTaches::creer() {
    std::lock_guard verrou(mu_);
    oublierAnciennes();
    std::string id = std::to_string(++compteur_);
    taches_[id] = Tache{};
    return id;
}

void TableTaches::terminer(const std::string& id, ResultatPDF resultat) {
    std::lock_guard verrou(mu_);
    auto it = taches_.find(id);
    if (it == taches_.end()) return;
    it->second.fini = true;
    it->second.resultat = std::move(resultat);
    it->second.finA = horloge_();
}

json TableTaches::sonder(const std::string& id, bool confirme) {
    std::lock_guard verrou(mu_);
    oublierAnciennes();
    auto it = taches_.find(id);
    if (it == taches_.end()) return {{"erreur", "tâche PDF introuvable"}};
    if (!it->second.fini) return {{"encours", "1"}};
    if (confirme) {
        taches_.erase(it);
        return {{"ok", true}};
    }
    return reponse(it->second.resultat);
}

std::size_t TableTaches::taille() const {
    std::lock_guard verrou(mu_);
    return taches_.size();
}

void TableTaches::oublierAnciennes() {
    const auto maintenant = horloge_();
    for (auto it = taches_.begin(); it != taches_.end();) {
        if (it->second.fini && maintenant - it->second.finA > GARDE) it = taches_.erase(it);
        else ++it;
    }
}

void ajouterRoutesPDF(serveur::TableRoutes& table, ConvertisseurPDF& convertisseur, TableTaches& taches) {
    table.ajouter(routeDocument(
        "/api/pdf-debut", [&convertisseur, &taches](const serveur::Requete& q, serveur::Reponse& r) {
            std::string html = serveur::CorpsJSON(q.corps).texte("html");
            if (html.empty()) return serveur::envoyerJSON(r, {{"erreur", DOCUMENT_REFUSE}});
            const std::string id = taches.creer();
            std::thread([&convertisseur, &taches, id, html = std::move(html)] {
                taches.terminer(id, convertirSansFaute(convertisseur, html));
            }).detach();
            serveur::envoyerJSON(r, {{"id", id}});
        }));
    table.ajouter("/api/pdf-etat", [&taches](const serveur::Requete& q, serveur::Reponse& r) {
        serveur::envoyerJSON(r, taches.sonder(q.parametre("id"), !q.parametre("confirme").empty()));
    });
    table.ajouter(routeDocument("/api/pdf", [&convertisseur](const serveur::Requete& q, serveur::Reponse& r) {
        serveur::envoyerJSON(r, reponse(convertirSansFaute(convertisseur, serveur::CorpsJSON(q.corps).texte("html"))));
    }));
}

}  // namespace tessaro::documents
