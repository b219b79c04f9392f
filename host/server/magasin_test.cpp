#include "server/magasin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "commun/codage.h"
#include "files/panne_essai.h"

namespace tessaro::serveur {
namespace {

class Magasin : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/magasin-XXXXXX";
        dossier_ = mkdtemp(modele);
    }
    void TearDown() override { std::filesystem::remove_all(dossier_); }
    std::string dossier_;
};

TEST_F(Magasin, ValeurGardeeOctetPourOctetSansBlancs) {
    MagasinReglages m(dossier_);
    ASSERT_TRUE(m.ecrire("a", "{ \"b\" : 1, \"a\" : [1.50,2] }"));
    EXPECT_EQ(m.lire("a"), "{\"b\":1,\"a\":[1.50,2]}");
    EXPECT_EQ(m.lire("jamais"), "null");
}

TEST_F(Magasin, NullOuVideSupprimeLaCle) {
    MagasinReglages m(dossier_);
    for (const char* suppression : {"null", "", "  null "}) {
        ASSERT_TRUE(m.ecrire("k", "\"v\""));
        ASSERT_EQ(m.lire("k"), "\"v\"");
        ASSERT_TRUE(m.ecrire("k", suppression));
        EXPECT_EQ(m.lire("k"), "null") << "[" << suppression << "]";
    }
}

TEST_F(Magasin, FichierBase64DeClesTrieesEnMode0600) {
    MagasinReglages m(dossier_);
    m.ecrire("zeta", "1");
    m.ecrire("alpha", "{\"x\":\"<&>\"}");
    m.ecrire("Mu", "[true]");
    auto contenu = lireFichier(m.fichier());
    ASSERT_TRUE(contenu);
    EXPECT_EQ(decoderBase64(*contenu).value_or(""), "{\"Mu\":[true],\"alpha\":{\"x\":\"<&>\"},\"zeta\":1}");
    struct stat s {};
    ASSERT_EQ(::stat(m.fichier().c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
}

TEST_F(Magasin, FichierAbimeOuEffaceSeLitVide) {
    MagasinReglages m(dossier_);
    m.ecrire("a", "1");
    for (const char* abime : {"{\"a\":1}", "e2E=", "!!!!", ""}) {  // plain JSON, base64 of "{a", bad base64
        std::ofstream(m.fichier()) << abime;
        EXPECT_EQ(m.lire("a"), "null") << abime;
    }
    std::filesystem::remove(m.fichier());
    EXPECT_EQ(m.lire("a"), "null");
    ASSERT_TRUE(m.ecrire("b", "2"));  // the next set writes a valid file again
    EXPECT_EQ(m.lire("b"), "2");
}

TEST_F(Magasin, EcrituresConcurrentesNePerdentAucuneCle) {
    MagasinReglages m(dossier_);
    std::vector<std::string> cles;
    for (int i = 0; i < 50; ++i) cles.push_back(std::string(1, 'k').append(std::to_string(i)));
    std::vector<std::thread> fils;
    for (int i = 0; i < 50; ++i) fils.emplace_back([&m, &cles, i] { m.ecrire(cles[i], std::to_string(i)); });
    for (auto& f : fils) f.join();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(m.lire(cles[i]), std::to_string(i));
}

TEST_F(Magasin, EcritureImpossibleSignalee) {
    // A folder in the place of the store: the rename over it fails, even for root.
    MagasinReglages m(dossier_);
    std::filesystem::create_directories(m.fichier() + "/occupe");
    EXPECT_FALSE(m.ecrire("b", "2"));
    // A data folder that cannot be created.
    std::ofstream(dossier_ + "/fichier") << "x";
    EXPECT_FALSE(MagasinReglages(dossier_ + "/fichier/sous").ecrire("a", "1"));
}

// The store's file keeps its previous bytes when any call of its write fails, and the failure is reported.
TEST_F(Magasin, PanneDeDisqueGardeLesReglagesPrecedents) {
    using fichiers::essai::Appel;
    MagasinReglages m(dossier_);
    ASSERT_TRUE(m.ecrire("a", "1"));
    const auto avant = lireFichier(m.fichier());
    for (Appel appel : {Appel::Ecriture, Appel::Synchronisation, Appel::Lien, Appel::Renommage}) {
        for (int code : {ENOSPC, EIO}) {
            fichiers::essai::PanneInjectee panne(appel, 1, code);
            EXPECT_FALSE(m.ecrire("b", "2")) << fichiers::essai::nomAppel(appel);
            EXPECT_TRUE(panne.survenue());
        }
    }
    EXPECT_EQ(lireFichier(m.fichier()), avant);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier_), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(m.lire("b"), "null");
}

TEST(MembresBruts, DecoupeUnObjetEnTextesDeValeurs) {
    auto t = membresBruts(R"({"a":{"b":[1,"}]"]},"c\"d":"x","e":-1.50e3, "f" : null})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->at("a"), R"({"b":[1,"}]"]})");
    EXPECT_EQ(t->at("c\"d"), "\"x\"");
    EXPECT_EQ(t->at("e"), "-1.50e3");
    EXPECT_EQ(t->at("f"), "null");
    EXPECT_FALSE(membresBruts("[1]"));
    EXPECT_FALSE(membresBruts("{\"a\":"));
}

}  // namespace
}  // namespace tessaro::serveur
