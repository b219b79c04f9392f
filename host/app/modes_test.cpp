#include "app/modes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace tessaro {
namespace {

TEST(Modes, LigneDeCommandeEtNomDeLExecutable) {
    struct Cas {
        std::vector<std::string> arguments;
        Mode mode;
        std::string fichier;
        bool finImmediate;
    };
    const std::string app = "/opt/t/Tessaro-3D-Solar";
    const Cas cas[] = {
        {{app}, Mode::Application, "", false},
        {{"/opt/t/TESSARO-3D-SOLAR.EXE"}, Mode::Application, "", false},
        {{"/tmp/Tessaro-3D-Solar-setup"}, Mode::Installer, "", false},
        {{"/tmp/setup.exe", "a.tsolar"}, Mode::Installer, "a.tsolar", false},
        {{app, "a.tsolar", "b.tsolar"}, Mode::Application, "b.tsolar", false},
        {{app, "-x"}, Mode::Application, "-x", false},
        {{app, "x", "--apres-maj"}, Mode::Application, "x", false},
        {{app, "--version"}, Mode::Version, "", false},
        {{app, "--Version"}, Mode::Application, "", false},
        {{app, "--maj"}, Mode::Maj, "", false},
        {{app, "/uninstall"}, Mode::Desinstaller, "", false},
        {{app, "--desinstaller"}, Mode::Desinstaller, "", false},
        {{app, "--installer", "--maj"}, Mode::Maj, "", false},
        {{app, "--installer-admin"}, Mode::InstallerAdmin, "", true},
        {{app, "--installer-admin", "/tmp/req.json"}, Mode::InstallerAdmin, "/tmp/req.json", false},
        {{app, "--desinstaller-admin"}, Mode::DesinstallerAdmin, "", false},
    };
    for (const Cas& c : cas) {
        Demarrage d = analyserLigneDeCommande(c.arguments);
        std::string texte;
        for (const auto& a : c.arguments) texte += a + " ";
        EXPECT_EQ(d.mode, c.mode) << texte;
        EXPECT_EQ(d.fichier, c.fichier) << texte;
        EXPECT_EQ(d.finImmediate, c.finImmediate) << texte;
    }
}

TEST(Modes, FichierDeLaLigneDeCommandeAbsoluEtCanonique) {
    namespace fs = std::filesystem;
    const fs::path racine = fs::temp_directory_path() / ("tessaro-argument-" + std::to_string(::getpid()));
    fs::create_directories(racine / "vrai");
    fs::create_directory_symlink(racine / "vrai", racine / "lien");
    const std::string r = racine.string();
    const std::string cwd = fs::current_path().string();
    const std::pair<std::string, std::string> cas[] = {
        {"", ""},
        {"/a/./b.tsolar", "/a/b.tsolar"},
        {"/a/x/../b.tsolar", "/a/b.tsolar"},
        {"sous/./p.tsolar", cwd + "/sous/p.tsolar"},
        {r + "/lien/./A.tsolar", r + "/vrai/A.tsolar"},
    };
    for (const auto& [donne, attendu] : cas) EXPECT_EQ(cheminArgument(donne), attendu) << donne;
    fs::remove_all(racine);
}

}  // namespace
}  // namespace tessaro
