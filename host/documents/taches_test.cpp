#include "documents/taches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <thread>

#include "commun/codage.h"

namespace tessaro::documents {
namespace {

using nlohmann::json;

// Methods that answer from scripts and record what was called.
class FausseMethodes : public Methodes {
public:
    std::deque<ResultatPDF> persistants;   // empty: fails with "navigateur mort"
    ResultatPDF m1{{}, "m1 en panne"};
    ResultatPDF m2{{}, "m2 en panne"};
    int autres = 0;
    std::vector<std::string> appels;

    ResultatPDF persistant(const std::string&) override {
        appels.push_back("persistant");
        if (persistants.empty()) return {{}, "navigateur mort"};
        ResultatPDF r = persistants.front();
        persistants.pop_front();
        return r;
    }
    ResultatPDF impression(const std::string&) override {
        appels.push_back("m1");
        return m1;
    }
    ResultatPDF cdp(const std::string&) override {
        appels.push_back("m2");
        return m2;
    }
    int autresConversions() override { return autres; }
    void arreterMoteur() override { appels.push_back("arrêt"); }
};

const ResultatPDF PDF{"%PDF-1.4 ok", {}};

class Conversions : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/taches-XXXXXX";
        dossier_ = mkdtemp(modele);
        setenv("XDG_DATA_HOME", dossier_.c_str(), 1);
        unsetenv("TESSARO_PDF_ANCIEN");
    }
    void TearDown() override {
        unsetenv("TESSARO_PDF_ANCIEN");
        std::filesystem::remove_all(dossier_);
    }
    std::string dossier_;
    FausseMethodes m;
    ConvertisseurPDF c{m};
};

TEST_F(Conversions, PersistantPuisRepliDansLOrdre) {
    m.persistants = {{{}, "onglet perdu"}, PDF};
    EXPECT_EQ(c.htmlVersPDF("<p>").pdf, PDF.pdf);
    EXPECT_EQ(m.appels, (std::vector<std::string>{"persistant", "arrêt", "persistant"}));

    m.appels.clear();
    m.m2 = PDF;
    EXPECT_EQ(c.htmlVersPDF("<p>").pdf, PDF.pdf);
    EXPECT_EQ(m.appels, (std::vector<std::string>{"persistant", "arrêt", "persistant", "arrêt", "m1", "m2"}));
    EXPECT_EQ(c.echecs(), 1);

    m.m2 = {{}, "m2 en panne"};
    ResultatPDF r = c.htmlVersPDF("<p>");
    EXPECT_EQ(r.erreur, "PDF impossible (m1 en panne ; m2 en panne)");
    const std::string journal = lireFichier(dossier_ + "/Tessaro 3D Solar/journal.txt").value_or("");
    EXPECT_NE(journal.find("PDF persistant, essai 2 : navigateur mort"), std::string::npos);
    EXPECT_NE(journal.find("PDF impossible : méthode 1 : m1 en panne ; méthode 2 : m2 en panne"), std::string::npos);
}

TEST_F(Conversions, MoteurAbandonneApresQuatreEchecsDoubles) {
    for (int i = 0; i < 4; ++i) c.htmlVersPDF("<p>");
    EXPECT_EQ(c.echecs(), 4);
    m.appels.clear();
    m.persistants = {PDF};  // the browser is back, but no longer tried
    EXPECT_EQ(c.pdfRapide("<p>").erreur, "moteur persistant désactivé");
    EXPECT_TRUE(m.appels.empty());
}

TEST_F(Conversions, SuccesRemetLeCompteurAZero) {
    for (int i = 0; i < 3; ++i) c.htmlVersPDF("<p>");
    m.persistants = {PDF};
    EXPECT_TRUE(c.pdfRapide("<p>").ok());
    EXPECT_EQ(c.echecs(), 0);
}

TEST_F(Conversions, AncienMoteurDemande) {
    setenv("TESSARO_PDF_ANCIEN", "1", 1);
    m.persistants = {PDF};
    m.m1 = PDF;
    EXPECT_TRUE(c.htmlVersPDF("<p>").ok());
    EXPECT_EQ(m.appels, std::vector<std::string>{"m1"});
}

TEST_F(Conversions, MoteurGardeQuandDAutresDocumentsYTournent) {
    m.autres = 2;
    c.pdfRapide("<p>");
    EXPECT_EQ(m.appels, (std::vector<std::string>{"persistant", "persistant"}));
}

TEST(TableTaches, ResultatGardeJusquaConfirmationOuDixMinutes) {
    auto maintenant = std::chrono::steady_clock::now();
    TableTaches t([&] { return maintenant; });
    const std::string a = t.creer();
    const std::string b = t.creer();
    EXPECT_EQ(a, "1");
    EXPECT_EQ(b, "2");
    EXPECT_EQ(t.sonder(a, false), json({{"encours", "1"}}));
    EXPECT_EQ(t.sonder(a, true), json({{"encours", "1"}})) << "pas de confirmation d'une tâche en cours";
    t.terminer(a, PDF);
    t.terminer(b, {{}, "PDF vide"});
    const json pdf = {{"pdf", encoderBase64(PDF.pdf)}};
    EXPECT_EQ(t.sonder(a, false), pdf);
    EXPECT_EQ(t.sonder(a, false), pdf) << "réponse perdue : redemandée";
    EXPECT_EQ(t.sonder(a, true), json({{"ok", true}}));
    EXPECT_EQ(t.sonder(a, false), json({{"erreur", "tâche PDF introuvable"}}));
    EXPECT_EQ(t.sonder("x", false), json({{"erreur", "tâche PDF introuvable"}}));
    // Never polled: gone 10 minutes after it finished.
    maintenant += TableTaches::GARDE;
    EXPECT_EQ(t.sonder(b, false), json({{"erreur", "PDF vide"}}));
    maintenant += std::chrono::seconds(1);
    EXPECT_EQ(t.creer(), "3");
    EXPECT_EQ(t.taille(), 1u);
    EXPECT_EQ(t.sonder(b, false), json({{"erreur", "tâche PDF introuvable"}}));
}

TEST(RoutesPDF, DebutRefuseUnDocumentVide) {
    FausseMethodes m;
    m.persistants = {PDF, PDF};
    ConvertisseurPDF c(m);
    TableTaches t;
    serveur::TableRoutes table;
    ajouterRoutesPDF(table, c, t);
    auto appeler = [&](const std::string& chemin, const std::string& requete, const std::string& corps) {
        serveur::Requete q;
        q.chemin = chemin;
        q.requete = requete;
        q.corps = corps;
        serveur::Reponse r;
        table.trouver(chemin)->gestionnaire(q, r);
        return json::parse(r.corps);
    };
    const json vide = {{"erreur", "document vide ou trop gros"}};
    for (const char* corps : {R"({"html":""})", "{", "", R"({"html":5})", R"(["html"])"})
        EXPECT_EQ(appeler("/api/pdf-debut", "", corps), vide) << corps;
    EXPECT_EQ(t.taille(), 0u);
    EXPECT_EQ(appeler("/api/pdf", "", R"({"HTML":""})"), json({{"pdf", encoderBase64(PDF.pdf)}})) << "converti quand même";
    const json debut = appeler("/api/pdf-debut", "", R"({"Html":"<p>x</p>"})");
    ASSERT_TRUE(debut.contains("id"));
    json etat;
    for (int i = 0; i < 200 && (etat = appeler("/api/pdf-etat", "id=" + debut["id"].get<std::string>(), "")).contains("encours"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(etat, json({{"pdf", encoderBase64(PDF.pdf)}}));
    EXPECT_EQ(appeler("/api/pdf-etat", "id=" + debut["id"].get<std::string>() + "&confirme=1", ""), json({{"ok", true}}));
}

TEST(RoutesPDF, DocumentAuDelaDe300MioRefuseDansLaFormeDesAutresErreurs) {
    FausseMethodes m;
    ConvertisseurPDF c(m);
    TableTaches t;
    serveur::TableRoutes table;
    ajouterRoutesPDF(table, c, t);
    for (const char* chemin : {"/api/pdf-debut", "/api/pdf"}) {
        const serveur::Route* route = table.trouver(chemin);
        ASSERT_NE(route, nullptr) << chemin;
        EXPECT_EQ(route->limiteCorps, 314572800u) << chemin;
        EXPECT_EQ(route->erreurTropGros, "document vide ou trop gros") << chemin;
    }
}

}  // namespace
}  // namespace tessaro::documents
