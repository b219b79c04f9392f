#include "files/ecriture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "files/dossier_essai.h"

namespace tessaro::fichiers {
namespace {

namespace fs = std::filesystem;

// Entries of the folder other than the given names (left-over temporary files).
std::vector<std::string> autresEntrees(const DossierEssai& d, const std::vector<std::string>& attendus) {
    std::vector<std::string> autres;
    for (const auto& e : fs::directory_iterator(d.chemin())) {
        const std::string nom = e.path().filename().string();
        if (std::find(attendus.begin(), attendus.end(), nom) == attendus.end()) autres.push_back(nom);
    }
    return autres;
}

TEST(EcritureSure, RemplaceLeContenuEtGardeLesDroits) {
    DossierEssai d;
    const std::string cible = d.fichier("projet.tsolar", "ancien contenu plus long");
    ::chmod(cible.c_str(), 0640);
    EXPECT_EQ(ecrireSur(cible, "nouveau"), EchecEcriture::Aucun);
    EXPECT_EQ(contenuDe(cible), "nouveau");
    struct stat s {};
    ::stat(cible.c_str(), &s);
    EXPECT_EQ(s.st_mode & 07777, 0640u);
    EXPECT_TRUE(autresEntrees(d, {"projet.tsolar"}).empty());
}

TEST(EcritureSure, EcrituresSimultaneesDuMemeFichier) {
    DossierEssai d;
    const std::string cible = d / "projet.tsolar";
    constexpr int FILS = 6;
    constexpr int ECRITURES = 15;
    std::vector<std::string> contenus;
    for (int i = 0; i < FILS; ++i) contenus.push_back(std::string(200'000 + i, static_cast<char>('a' + i)));
    std::vector<std::thread> fils;
    std::atomic<int> echecs{0};
    for (int i = 0; i < FILS; ++i)
        fils.emplace_back([&, i] {
            for (int k = 0; k < ECRITURES; ++k)
                if (ecrireSur(cible, contenus[i]) != EchecEcriture::Aucun) ++echecs;
        });
    for (auto& f : fils) f.join();
    EXPECT_EQ(echecs, 0);
    // The file is one whole write, never a mix of two.
    EXPECT_NE(std::find(contenus.begin(), contenus.end(), contenuDe(cible)), contenus.end());
    EXPECT_TRUE(autresEntrees(d, {"projet.tsolar"}).empty());
}

TEST(EcritureSure, UnEchecLaisseLaCibleIntacte) {
    DossierEssai d;
    const std::string cible = d.fichier("projet.tsolar", "ancien");
    {
        EcritureSure abandonnee(cible);
        ASSERT_TRUE(abandonnee.ouvrir());
        ASSERT_TRUE(abandonnee.ecrire("moitié"));
    }
    EXPECT_EQ(contenuDe(cible), "ancien");
    // A target that cannot be replaced: a folder that is not empty.
    d.fichier("dossier/x", "x");
    EcritureSure refusee(d / "dossier");
    EXPECT_TRUE(refusee.ouvrir() && refusee.ecrire("y"));
    EXPECT_FALSE(refusee.valider());
    EXPECT_EQ(refusee.echec(), EchecEcriture::Refuse);
    EXPECT_EQ(contenuDe(d / "dossier/x"), "x");
    EXPECT_TRUE(autresEntrees(d, {"projet.tsolar", "dossier"}).empty());
    // The folder must exist.
    EcritureSure sansDossier(d / "absent/a.pdf");
    EXPECT_FALSE(sansDossier.ouvrir());
    EXPECT_EQ(sansDossier.echec(), EchecEcriture::Refuse);
}

// A program killed during a write leaves nothing: the file has no name until it is complete, and the
// temporary names a killed program could leave at the last instant are removed by the next write.
TEST(EcritureSure, RienNeResteDUnProgrammeTueEnPleineEcriture) {
    DossierEssai d;
    const std::string cible = d.fichier("projet.tsolar", "ancien");
    {
        EcritureSure enCours(cible);
        ASSERT_TRUE(enCours.ouvrir() && enCours.ecrire(std::string(1 << 20, 'x')));
        EXPECT_TRUE(autresEntrees(d, {"projet.tsolar"}).empty());
    }
    d.fichier("projet.tsolar.0123456789ab.tmp", "reste");
    d.fichier("projet.tsolar.notes.tmp", "à l'utilisateur");
    d.fichier("autre.tsolar.0123456789ab.tmp", "reste d'un autre fichier");
    EXPECT_EQ(ecrireSur(cible, "nouveau"), EchecEcriture::Aucun);
    EXPECT_EQ(contenuDe(cible), "nouveau");
    EXPECT_EQ(autresEntrees(d, {"projet.tsolar", "projet.tsolar.notes.tmp", "autre.tsolar.0123456789ab.tmp"}),
              std::vector<std::string>{});
}

TEST(EcritureSure, NomTemporaireBorneMemePourUnNomLong) {
    DossierEssai d;
    const std::string nom = std::string(250, 'n') + ".pdf";
    EXPECT_EQ(ecrireSur(d / nom, "x"), EchecEcriture::Aucun);
    EXPECT_EQ(contenuDe(d / nom), "x");
}

TEST(NomNumerote, AvantLExtension) {
    struct Cas {
        std::string chemin;
        int n;
        std::string attendu;
    };
    for (const Cas& c : {Cas{"/a/Étude.tsolar", 1, "/a/Étude.tsolar"}, Cas{"/a/Étude.tsolar", 2, "/a/Étude (2).tsolar"},
                         Cas{"/a/v1.2/plan", 3, "/a/v1.2/plan (3)"}, Cas{"/a/.cache", 2, "/a/.cache (2)"},
                         Cas{"/a/x.tar.gz", 2, "/a/x.tar (2).gz"}}) {
        EXPECT_EQ(nomNumerote(c.chemin, c.n), c.attendu);
    }
}

TEST(EcritureSure, SansEcraserPrendLePremierNomLibre) {
    DossierEssai d;
    d.fichier("plan.pdf", "1");
    d.fichier("plan (2).pdf", "2");
    EcritureSure e(d / "plan.pdf");
    ASSERT_TRUE(e.ouvrir() && e.ecrire("3") && e.valider(true));
    EXPECT_EQ(e.chemin(), d / "plan (3).pdf");
    EXPECT_EQ(contenuDe(d / "plan.pdf"), "1");
    EXPECT_EQ(contenuDe(d / "plan (3).pdf"), "3");
}

}  // namespace
}  // namespace tessaro::fichiers
