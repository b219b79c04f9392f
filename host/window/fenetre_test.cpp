#include "window/fenetre.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "commun/codage.h"
#include "files/ecriture.h"
#include "window/origine.h"

namespace tessaro::fenetre {
namespace {

TEST(Origine, DesAdresses) {
    const std::pair<const char*, const char*> cas[] = {
        {"http://127.0.0.1:47831/", "http://127.0.0.1:47831"},
        {"http://127.0.0.1:47831", "http://127.0.0.1:47831"},
        {"HTTP://LocalHost:47831/api/vie?x=1#y", "http://localhost:47831"},
        {"http://user:pw@127.0.0.1:47831/", "http://127.0.0.1:47831"},
        {"https://example.org:443/a", "https://example.org"},
        {"http://example.org:80", "http://example.org"},
        {"http://127.0.0.1:478310/", "http://127.0.0.1:478310"},
        {"file:///tmp/demarrage-47831.html", ""},
        {"about:blank", ""},
        {"data:text/html,x", ""},
        {"javascript:alert(1)", ""},
        {"http:///x", ""},
    };
    for (auto [url, attendue] : cas) EXPECT_EQ(vue::origine(url), attendue) << url;
}

TEST(Origine, SeulesLesOriginesDeLApplication) {
    const std::vector<std::string> origines{"http://127.0.0.1:47831", "http://localhost:47831"};
    EXPECT_TRUE(vue::origineAutorisee("http://localhost:47831/index.html", origines));
    EXPECT_FALSE(vue::origineAutorisee("http://127.0.0.1:47832/", origines));
    EXPECT_FALSE(vue::origineAutorisee("http://127.0.0.1:47831.evil.example/", origines));
    EXPECT_FALSE(vue::origineAutorisee("https://127.0.0.1:47831/", origines));
    EXPECT_TRUE(vue::documentSansSite("about:blank"));
    EXPECT_TRUE(vue::documentSansSite("blob:http://127.0.0.1:47831/3f2a"));
    EXPECT_FALSE(vue::documentSansSite("file:///etc/passwd"));
}

// Leaving the application page: only the schemes of /api/lien reach the desktop's opener, and a
// document without a site never replaces the page unless the host loads it.
TEST(Origine, NavigationsHorsDeLApplication) {
    std::vector<std::string> ouverts;
    const auto ouvrir = [&ouverts](const std::string& url) {
        ouverts.push_back(url);
        return true;
    };
    for (const char* url : {"https://veldora.example/aide", "mailto:a@b.c", "file:///etc/passwd", "javascript:alert(1)",
                            "smb://serveur/partage", "HTTPS://x.example/", "vnd.ms-excel:ofe|u|x"})
        ouvrirHorsDeLaFenetre(url, ouvrir);
    EXPECT_EQ(ouverts, (std::vector<std::string>{"https://veldora.example/aide", "mailto:a@b.c"}));
    EXPECT_TRUE(vue::remplacementRefuse("data:text/html,<h1>x</h1>", false));
    EXPECT_TRUE(vue::remplacementRefuse("blob:http://127.0.0.1:47831/3f2a", false));
    EXPECT_TRUE(vue::remplacementRefuse("about:blank", false));
    EXPECT_FALSE(vue::remplacementRefuse("about:blank", true));
    EXPECT_FALSE(vue::remplacementRefuse("http://127.0.0.1:47831/", false));
}

TEST(EcranDemarrage, ModeleRempli) {
    const std::string html = ecranDemarrage(47831, "A<b>&\"", "\x89PNG");
    EXPECT_EQ(html.find("{{"), std::string::npos);
    EXPECT_NE(html.find("<title>A&lt;b&gt;&amp;&quot;</title>"), std::string::npos);
    EXPECT_NE(html.find("<h1>A&lt;b&gt;&amp;&quot;</h1>"), std::string::npos);
    EXPECT_NE(html.find("src=\"data:image/png;base64," + encoderBase64("\x89PNG") + "\""), std::string::npos);
    EXPECT_NE(html.find("var adresse = \"http://127.0.0.1:47831/\";"), std::string::npos);
    EXPECT_NE(html.find("Démarrage du logiciel…"), std::string::npos);
    EXPECT_NE(html.find("VELDORA GROUP · Engineering • Supply • Training • Solutions"), std::string::npos);
    EXPECT_NE(ecranDemarrage(1, "", "").find("<title>Tessaro 3D Solar</title>"), std::string::npos);
}

class FichierDemarrage : public ::testing::Test {
protected:
    void SetUp() override {
        racine_ = std::filesystem::temp_directory_path() / ("tessaro-ecran-" + std::to_string(::getpid()));
        std::filesystem::create_directories(racine_ / "donnees");
        setenv("XDG_DATA_HOME", (racine_ / "donnees").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(racine_);
    }
    std::filesystem::path racine_;
};

TEST_F(FichierDemarrage, EcritLeFichierEtDonneSonUrl) {
    const std::string url = fichierDemarrage(47831, "Tessaro 3D Solar", "png");
    const std::string dossier = (racine_ / "donnees").string();
    EXPECT_EQ(url, "file://" + dossier + "/Tessaro%203D%20Solar/demarrage-47831.html");
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_EQ(lireFichier(dossier + "/Tessaro 3D Solar/demarrage-47831.html"),
              ecranDemarrage(47831, "Tessaro 3D Solar", "png"));
}

TEST_F(FichierDemarrage, VideQuandLeDossierNePeutExister) {
    // The data folder's place is taken by a file.
    ASSERT_TRUE(ecrireFichierSur((racine_ / "donnees" / "Tessaro 3D Solar").string(), "x"));
    EXPECT_EQ(fichierDemarrage(47831, "", ""), "");
}

TEST(Horloge, AccelerationLueDeLEnvironnement) {
    const std::pair<const char*, double> cas[] = {
        {nullptr, 1}, {"", 1}, {"20", 20}, {"2.5", 2.5}, {"0", 1}, {"-3", 1}, {"x", 1}, {"20x", 1}, {"1e9", 1},
    };
    for (auto [valeur, attendue] : cas) EXPECT_EQ(Horloge::accelerationDemandee(valeur), attendue) << (valeur ? valeur : "nul");
    using namespace std::chrono_literals;
    EXPECT_EQ(Horloge(20).enTempsReel(180s), 9s);
}

}  // namespace
}  // namespace tessaro::fenetre
