#include "platform/systeme.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "commun/codage.h"

namespace tessaro::systeme {
namespace {

class SystemeMaisonTemporaire : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/systeme-XXXXXX";
        racine_ = mkdtemp(modele);
        setenv("HOME", racine_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (racine_ + "/config").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override { std::filesystem::remove_all(racine_); }
    std::string racine_;
};

TEST(Systeme, VersionDepuisOsRelease) {
    EXPECT_EQ(versionSystemeDepuis("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(versionSystemeDepuis("NAME=Fedora\nVERSION='40 (Workstation)'\n"), "Fedora 40 (Workstation)");
    EXPECT_EQ(versionSystemeDepuis(""), "Linux");
}

TEST_F(SystemeMaisonTemporaire, DossiersXdgOuMaison) {
    EXPECT_EQ(dossierDonnees(), racine_ + "/config/Tessaro 3D Solar");
    EXPECT_EQ(dossierLocal(), racine_ + "/.local/share/Tessaro 3D Solar");
    EXPECT_EQ(dossierMenu(), racine_ + "/.local/share/applications");
    setenv("XDG_CONFIG_HOME", "relatif", 1);  // not absolute: ignored
    EXPECT_EQ(dossierDonnees(), racine_ + "/.config/Tessaro 3D Solar");
    EXPECT_EQ(dossierDocuments(), racine_ + "/Documents");
}

TEST(Systeme, DossiersUtilisateur) {
    const std::string texte = "# xdg\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/\"\nXDG_MUSIC_DIR=\"/m\"\n";
    EXPECT_EQ(dossierUtilisateur(texte, "DESKTOP", "/home/u"), "/home/u/Bureau");
    EXPECT_EQ(dossierUtilisateur(texte, "DOCUMENTS", "/home/u"), "");  // HOME itself means unset
    EXPECT_EQ(dossierUtilisateur(texte, "MUSIC", "/home/u"), "/m");
    EXPECT_EQ(dossierUtilisateur(texte, "VIDEOS", "/home/u"), "");
}

TEST(Systeme, LancerSansShell) {
    EXPECT_EQ(lancer({"true"}), "");
    EXPECT_EQ(lancer({"false"}), "false : code de sortie 1");
    EXPECT_NE(lancer({"programme-qui-n-existe-pas"}), "");
    // An argument is never interpreted by a shell.
    EXPECT_EQ(lancer({"test", "$(false)", "=", "$(false)"}), "");
    EXPECT_EQ(sortie({"printf", "%s|%s", "a b", "$HOME"}), "a b|$HOME");
    EXPECT_EQ(sortie({"programme-qui-n-existe-pas"}), "");
    const std::string sh = outil("sh");
    EXPECT_EQ(sh.front(), '/');
    EXPECT_EQ(sh.substr(sh.size() - 3), "/sh");
    EXPECT_EQ(outil("./local"), "./local");
    EXPECT_EQ(outil("introuvable-xyz"), "introuvable-xyz");
}

TEST(Systeme, LesProgrammesLancesNHeritentQueLesEntreesSorties) {
    // A descriptor of ours left open across exec (here without FD_CLOEXEC, as a listening socket
    // can be) must not reach a launched program: a browser window that outlives the program would
    // otherwise keep the server's port.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    const std::string fds = sortie({"ls", "/proc/self/fd"});
    ::close(fd);
    // ls sees its three standard descriptors and the directory it lists (0 1 2 3), nothing else.
    std::size_t n = 0;
    for (char c : fds) n += c == '\n';
    EXPECT_EQ(n, 4u) << fds;
}

TEST_F(SystemeMaisonTemporaire, RegistreDuProgramme) {
    const std::string cle = "Logiciel\\Tessaro 3D Solar";
    EXPECT_EQ(regLire(cle, "Version"), "");
    EXPECT_EQ(regEcrire(cle, "Version", "3.4.0  avec    espaces"), "");
    EXPECT_EQ(regEcrire(cle + "\\Options", "", "défaut"), "");
    EXPECT_EQ(regEcrire("Logiciel\\Tessaro 3D Solar Autre", "x", "1"), "");
    EXPECT_EQ(regLire(cle, "Version"), "3.4.0  avec    espaces");
    EXPECT_EQ(regLire(cle + "\\Options", ""), "défaut");
    regSupprimer(cle);
    EXPECT_EQ(regLire(cle, "Version"), "");
    EXPECT_EQ(regLire(cle + "\\Options", ""), "");
    EXPECT_EQ(regLire("Logiciel\\Tessaro 3D Solar Autre", "x"), "1");
}

TEST_F(SystemeMaisonTemporaire, RaccourciEntreeDeBureau) {
    EXPECT_EQ(ligneExec("/opt/T S/Tessaro-3D-Solar", {"--maj", "a\"b$c", "100%"}),
              "\"/opt/T S/Tessaro-3D-Solar\" --maj \"a\\\"b\\$c\" \"100%%\"");
    const std::string lien = racine_ + "/Tessaro 3D Solar.desktop";
    ASSERT_TRUE(raccourci(lien, "/opt/t/Tessaro-3D-Solar", {}, "/opt/t", "/opt/t/icone.png", "Conception\nPV"));
    EXPECT_EQ(lireFichier(lien).value_or(""),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Tessaro 3D Solar\nComment=Conception\\nPV\n"
              "Exec=/opt/t/Tessaro-3D-Solar\nPath=/opt/t\nIcon=/opt/t/icone.png\nTerminal=false\n"
              "Categories=Engineering;Science;\n");
}

TEST(Systeme, LecteursEtNavigateur) {
    EXPECT_EQ(typeLecteur("/tmp"), TypeLecteur::Fixe);
    EXPECT_EQ(typeLecteur("/chemin/absent"), TypeLecteur::Inconnu);
    EXPECT_TRUE(os64());
    const std::string n = navigateur();
    if (!n.empty()) {
        EXPECT_EQ(n.front(), '/');
    }
}

}  // namespace
}  // namespace tessaro::systeme
