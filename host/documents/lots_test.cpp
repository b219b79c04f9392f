#include "documents/lots.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>

#include "commun/codage.h"
#include "files/ecriture.h"
#include "documents/pdf_essai.h"

namespace tessaro::documents {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(Lots, NomsDeLot) {
    std::string d;
    for (const char* bon : {"L1ab", "Lm3x9_k2-Z", "abcd"}) EXPECT_TRUE(dossierLot("/c", bon, d)) << bon;
    EXPECT_EQ(d, "/c/abcd");
    for (const char* mauvais : {"", "abc", "ab c1", "../x1", "a/bcd", "é123", std::string(81, 'a').c_str()})
        EXPECT_FALSE(dossierLot("/c", mauvais, d)) << mauvais;
    EXPECT_TRUE(dossierLot("/c", std::string(80, 'a'), d));
}

TEST(Lots, NomsDansLeLot) {
    struct Cas {
        const char* nom;
        const char* attendu;  // nullptr: refused
    } cas[] = {
        {"a.pdf", "/c/L1/a.pdf"},          {"Site 1/Étude.pdf", "/c/L1/Site 1/Étude.pdf"},
        {"Site\\b.pdf", "/c/L1/Site/b.pdf"}, {"./a.pdf", "/c/L1/a.pdf"},
        {"v1..2.pdf", "/c/L1/v1..2.pdf"},  {"", nullptr},
        {"../x.pdf", nullptr},             {"a/../../x.pdf", nullptr},
        {"a\\..\\x.pdf", nullptr},         {"/etc/passwd", nullptr},
        {"\\x.pdf", nullptr},              {"C:x.pdf", nullptr},
        {".", nullptr},                    {"a/..", nullptr},
    };
    for (const auto& c : cas) {
        std::string chemin;
        const bool ok = cheminDansLot("/c/L1", c.nom, chemin);
        if (c.attendu) EXPECT_EQ(ok ? chemin : "<refusé>", c.attendu) << c.nom;
        else EXPECT_FALSE(ok) << c.nom << " → " << chemin;
    }
}

class RoutesLots : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/lots-XXXXXX";
        racine_ = mkdtemp(modele);
        setenv("XDG_DATA_HOME", racine_.c_str(), 1);
        contexte_.reset(new ContexteLots{racine_ + "/Creation", fichiers_, dossiers_, {}});
        ajouterLots(table_, *contexte_);
    }
    void TearDown() override { fs::remove_all(racine_); }

    json appeler(const std::string& chemin, const std::string& requete, const std::string& corps = "") {
        serveur::Requete q;
        q.methode = "POST";
        q.chemin = chemin;
        q.requete = requete;
        q.corps = corps;
        serveur::Reponse r;
        const serveur::Route* route = table_.trouver(chemin);
        if (route->gestionnaireFlux) {
            serveur::LecteurTexte lecteur(corps);
            route->gestionnaireFlux(q, lecteur, r);
        } else {
            route->gestionnaire(q, r);
        }
        return json::parse(r.corps);
    }
    json ecrire(const std::string& lot, const std::string& nom, const std::string& contenu) {
        return appeler("/api/lot-ecrire", "lot=" + lot + "&nom=" + nom, contenu);
    }
    json zipper(const std::string& lot, const std::string& chemin) {
        return appeler("/api/lot-zipper", "", json{{"LOT", lot}, {"chemin", chemin}}.dump());
    }

    std::string racine_;
    fichiers::FichiersAutorises fichiers_;
    fichiers::DossiersAutorises dossiers_;
    std::unique_ptr<ContexteLots> contexte_;
    serveur::TableRoutes table_;
};

TEST_F(RoutesLots, EcrireCompterLister) {
    EXPECT_EQ(ecrire("ab%20c1", "a.pdf", "x"), json({{"erreur", "lot invalide"}}));
    EXPECT_EQ(ecrire("Lot1", "..%2Fx.pdf", "x"), json({{"erreur", "nom de fichier invalide"}}));
    EXPECT_EQ(ecrire("Lot1", "Site%201%2F%C3%89tude.pdf", "12345"), json({{"taille", 5}}));
    EXPECT_EQ(ecrire("Lot1", "Site%201%2F%C3%89tude.pdf", "123"), json({{"taille", 3}})) << "remplace";
    EXPECT_EQ(ecrire("Lot1", "b.txt", ""), json({{"taille", 0}}));
    ASSERT_TRUE(ecrireFichierSur(racine_ + "/Creation/Lot1/reste.tmp", "t"));
    EXPECT_EQ(appeler("/api/lot-etat", "lot=Lot1"), json({{"fichiers", 2}}));
    EXPECT_EQ(appeler("/api/lot-liste", "lot=Lot1")["fichiers"],
              json::parse(R"([{"nom":"Site 1/Étude.pdf","taille":3},{"nom":"b.txt","taille":0},{"nom":"reste.tmp","taille":1}])"));
    EXPECT_EQ(appeler("/api/lot-etat", "lot=Autre"), json({{"fichiers", 0}}));
    EXPECT_EQ(appeler("/api/lot-etat", "lot=x"), json({{"erreur", "lot invalide"}}));
    EXPECT_EQ(appeler("/api/lot-supprimer", "lot=Lot1"), json(true));
    EXPECT_FALSE(fs::exists(racine_ + "/Creation/Lot1"));
    EXPECT_EQ(appeler("/api/lot-supprimer", "lot=.."), json(true));
    EXPECT_TRUE(fs::exists(racine_ + "/Creation"));
}

TEST_F(RoutesLots, ZipperSeulementVersUnCheminChoisi) {
    ecrire("LotB", "a.tsolar", "{}");
    const std::string zip = racine_ + "/x.zip";
    EXPECT_EQ(zipper("LotB", zip), json({{"erreur", "chemin non autorisé"}}));
    const std::string dansLot = racine_ + "/Creation/LotB/y.zip";
    fichiers_.ajouter(dansLot);
    fichiers_.ajouter(racine_ + "/x.txt");
    EXPECT_EQ(zipper("LotB", racine_ + "/x.txt"), json({{"erreur", "chemin non autorisé"}}));
    fichiers_.ajouter(racine_ + "/vide.zip");
    EXPECT_EQ(zipper("Vide", racine_ + "/vide.zip"), json({{"erreur", "aucun fichier à compresser"}}));
    EXPECT_FALSE(fs::exists(racine_ + "/vide.zip.tmp"));
}

TEST_F(RoutesLots, ZipperNettoieLesLotsTerminesInutilises) {
    const std::string creation = racine_ + "/Creation";
    // A: finished long ago and not used by this run; C: unfinished; D: finished but used just now.
    fs::create_directories(creation + "/LotA");
    ASSERT_TRUE(ecrireFichierSur(creation + "/LotA/.termine", "/ancien.zip"));
    ecrire("LotC", "c.pdf", "c");
    ecrire("LotD", "d.pdf", "d");
    ASSERT_TRUE(ecrireFichierSur(creation + "/LotD/.termine", "/d.zip"));
    ecrire("LotB", "Site 1/note.txt", std::string(5000, 'n'));
    ecrire("LotB", "Site 1/doc.PDF", "%PDF");
    ASSERT_TRUE(ecrireFichierSur(creation + "/LotB/reste.tmp", "t"));
    const std::string zip = racine_ + "/Résultat.zip";
    fichiers_.ajouter(zip);
    EXPECT_EQ(zipper("LotB", zip), json({{"chemin", zip}, {"fichiers", 2}}));
    EXPECT_EQ(lireFichier(creation + "/LotB/.termine").value_or(""), zip);
    EXPECT_FALSE(fs::exists(creation + "/LotA"));
    EXPECT_TRUE(fs::exists(creation + "/LotC"));
    EXPECT_TRUE(fs::exists(creation + "/LotD")) << "utilisé il y a moins de 10 minutes";
    // Zipped again: its own marker is not packed, and writing again unmarks it.
    EXPECT_EQ(zipper("LotB", zip)["fichiers"], 2);
    ecrire("LotB", "plus.txt", "p");
    EXPECT_FALSE(fs::exists(creation + "/LotB/.termine"));
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + zip + "' >/dev/null 2>&1").c_str()), 0);
    }
}

TEST_F(RoutesLots, AssemblerLesPDFDuLot) {
    ecrire("LotP", "S1/a.pdf", essai::pdfMinimal(2, "A"));
    ecrire("LotP", "S1/b.pdf", essai::pdfMinimal(3, "B"));
    ecrire("LotP", "S1/c.docx", "pas un PDF");
    const json fichiers = json::array({{{"nom", "S1/a.pdf"}, {"titre", "A"}, {"groupe", "Site 1"}},
                                       {{"nom", "S1/c.docx"}, {"titre", "C"}},
                                       {{"nom", "S1/b.pdf"}, {"titre", "B"}, {"groupe", "Site 1"}}});
    json r = appeler("/api/lot-pdf", "", json{{"lot", "LotP"}, {"dansLot", "Tout/dossier.pdf"}, {"fichiers", fichiers}}.dump());
    EXPECT_EQ(r["pages"], 5);
    EXPECT_EQ(r["documents"], 2);
    EXPECT_EQ(r["taille"], fs::file_size(racine_ + "/Creation/LotP/Tout/dossier.pdf"));

    EXPECT_EQ(appeler("/api/lot-pdf", "", json{{"lot", "LotP"}, {"chemin", racine_ + "/d.pdf"}, {"fichiers", fichiers}}.dump()),
              json({{"erreur", "chemin non autorisé"}}));
    dossiers_.ajouter(racine_ + "/choisi");
    EXPECT_EQ(appeler("/api/lot-pdf", "", json{{"lot", "LotP"}, {"chemin", racine_ + "/choisi/../d.pdf"}, {"fichiers", fichiers}}.dump()),
              json({{"erreur", "chemin non autorisé"}}));
    fs::create_directories(racine_ + "/choisi");
    EXPECT_EQ(appeler("/api/lot-pdf", "", json{{"lot", "LotP"}, {"chemin", racine_ + "/choisi/d.pdf"}, {"fichiers", fichiers}}.dump())["pages"], 5);
    EXPECT_EQ(appeler("/api/lot-pdf", "", json{{"lot", "LotP"}, {"dansLot", "x.docx"}, {"fichiers", fichiers}}.dump()),
              json({{"erreur", "chemin non autorisé"}}));
    EXPECT_EQ(appeler("/api/lot-pdf", "", json{{"lot", "LotP"}, {"dansLot", "y.pdf"}, {"fichiers", json::array()}}.dump()),
              json({{"erreur", "aucun PDF à assembler"}}));
}

TEST(Lots, NettoyageDesEntreesDePlusDeTrenteJours) {
    char modele[] = "/tmp/lots-vieux-XXXXXX";
    const std::string creation = mkdtemp(modele);
    const auto maintenant = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(maintenant);
    auto vieillir = [&](const std::string& chemin, long secondes) {
        utimbuf u{t - secondes, t - secondes};
        ASSERT_EQ(::utime(chemin.c_str(), &u), 0);
    };
    fs::create_directories(creation + "/Vieux/S1");
    fs::create_directories(creation + "/Limite");
    ASSERT_TRUE(ecrireFichierSur(creation + "/fichier.zip", "z"));
    vieillir(creation + "/Vieux", 2'592'001);
    vieillir(creation + "/Limite", 2'592'000);
    vieillir(creation + "/fichier.zip", 40 * 86400);
    nettoyerAnciens(creation, std::chrono::system_clock::from_time_t(t));
    EXPECT_FALSE(fs::exists(creation + "/Vieux"));
    EXPECT_FALSE(fs::exists(creation + "/fichier.zip"));
    EXPECT_TRUE(fs::exists(creation + "/Limite")) << "30 jours tout juste : gardé";
    fs::remove_all(creation);
}

}  // namespace
}  // namespace tessaro::documents
