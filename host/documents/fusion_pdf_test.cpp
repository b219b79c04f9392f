#include "documents/fusion_pdf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "commun/codage.h"
#include "files/ecriture.h"
#include "documents/lecteur_pdf.h"
#include "documents/pdf_essai.h"

namespace tessaro::documents {
namespace {

namespace fs = std::filesystem;

TEST(TextePDF, UTF16GrosBoutisteEnHexadecimal) {
    EXPECT_EQ(textePDF("Été"), "<FEFF00C9007400E9>");
    EXPECT_EQ(textePDF("Œ–"), "<FEFF01522013>");
    EXPECT_EQ(textePDF("☀😀"), "<FEFF2600D83DDE00>");
    EXPECT_EQ(textePDF(""), "<FEFF>");
}

class Fusion : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/fusion-pdf-XXXXXX";
        dossier_ = mkdtemp(modele);
        setenv("XDG_DATA_HOME", dossier_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dossier_); }

    std::string fichier(const std::string& nom, const std::string& contenu) {
        const std::string chemin = dossier_ + "/" + nom;
        EXPECT_TRUE(ecrireFichierSur(chemin, contenu));
        return chemin;
    }

    std::string dossier_;
};

// The merged file read back with our own reader: the objects by number.
DocumentPDF relire(const std::string& texte) {
    DocumentPDF doc;
    std::string erreur;
    EXPECT_TRUE(lirePDF(texte, doc, erreur)) << erreur;
    return doc;
}

std::string v(const DocumentPDF& d, long n, const char* cle) { return std::string(valeurCle(d.objets.at(n).dico, cle).value_or("")); }
long numeroDe(const std::string& r) { return std::atol(r.c_str()); }

TEST_F(Fusion, GroupesEtSignetsFermes) {
    const std::string cible = dossier_ + "/fusion.pdf";
    const std::vector<EntreePDF> entrees = {
        {fichier("a.pdf", essai::pdfMinimal(2, "A")), "A", "Site 1"},
        {dossier_ + "/absent.pdf", "absent", ""},
        {fichier("b.pdf", essai::pdfMinimal(3, "B")), "B", "Site 1"},
        {fichier("c.pdf", essai::pdfMinimal(1, "C")), "C", ""},
    };
    const ResultatFusion r = fusionnerPDF(cible, entrees);
    ASSERT_TRUE(r.ok()) << r.erreur;
    EXPECT_EQ(r.pages, 6);
    EXPECT_FALSE(fs::exists(cible + ".tmp"));
    const std::string texte = *lireFichier(cible);
    EXPECT_EQ(texte.substr(0, 15), std::string("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", 15));

    DocumentPDF d = relire(texte);
    std::vector<long> pages = pagesDe(d);
    ASSERT_EQ(pages.size(), 6u);
    for (long p : pages) {
        EXPECT_EQ(v(d, p, "Parent"), "2 0 R");
        EXPECT_EQ(v(d, p, "MediaBox"), "[0 0 595 842]") << "hérité du nœud source";
    }
    // Outline: "Site 1" (closed, A then B) and "C".
    const long racine = numeroDe(v(d, 1, "Outlines"));
    EXPECT_EQ(v(d, racine, "Count"), "2");
    const long site = numeroDe(v(d, racine, "First"));
    const long c = numeroDe(v(d, racine, "Last"));
    EXPECT_NE(d.objets.at(site).dico.find(textePDF("Site 1")), std::string::npos);
    EXPECT_NE(d.objets.at(c).dico.find(textePDF("C")), std::string::npos);
    EXPECT_EQ(v(d, site, "Count"), "-2");
    EXPECT_EQ(v(d, site, "Next"), std::to_string(c) + " 0 R");
    EXPECT_EQ(v(d, c, "Prev"), std::to_string(site) + " 0 R");
    EXPECT_EQ(v(d, site, "Dest"), "[" + std::to_string(pages[0]) + " 0 R /Fit]");
    EXPECT_EQ(v(d, c, "Dest"), "[" + std::to_string(pages[5]) + " 0 R /Fit]");
    const long a = numeroDe(v(d, site, "First"));
    const long b = numeroDe(v(d, site, "Last"));
    EXPECT_EQ(v(d, a, "Dest"), "[" + std::to_string(pages[0]) + " 0 R /Fit]");
    EXPECT_EQ(v(d, b, "Dest"), "[" + std::to_string(pages[2]) + " 0 R /Fit]");
    EXPECT_EQ(v(d, a, "Parent"), std::to_string(site) + " 0 R");

    // An independent check when qpdf is installed.
    if (std::system("command -v qpdf >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("qpdf --check '" + cible + "' >/dev/null 2>&1").c_str()), 0);
    }
}

TEST_F(Fusion, ReferencesRenumeroteesOuNulles) {
    // Page 3 refers to a missing object 40, to 9 with generation 2 (present) and to the page tree.
    const std::string source = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                                "3 0 obj << /Type /Page /Parent 2 0 R /A 40 0 R /B 9 2 R /C 9 0 R /T (9 2 R) "
                                "/MediaBox [0 0 10 10] >> endobj\n"
                                "9 2 obj << /S /X /Up 2 0 R >> endobj\ntrailer << /Root 1 0 R >>\n";
    const std::string cible = dossier_ + "/r.pdf";
    ASSERT_TRUE(fusionnerPDF(cible, {{fichier("s.pdf", source), "S", ""}}).ok());
    DocumentPDF d = relire(*lireFichier(cible));
    const long page = pagesDe(d).at(0);
    EXPECT_EQ(v(d, page, "A"), "null");
    EXPECT_EQ(v(d, page, "C"), "null") << "génération différente : autre objet";
    const long neuf = numeroDe(v(d, page, "B"));
    EXPECT_EQ(v(d, neuf, "S"), "/X");
    EXPECT_EQ(v(d, neuf, "Up"), "null") << "le nœud de l'arbre des pages n'est pas copié";
    EXPECT_NE(d.objets.at(page).dico.find("/T (9 2 R)"), std::string::npos) << "texte d'une chaîne intact";
}

TEST_F(Fusion, RienAAssembler) {
    const std::string cible = dossier_ + "/vide.pdf";
    const ResultatFusion r = fusionnerPDF(cible, {{dossier_ + "/x.pdf", "x", ""}, {fichier("y.pdf", "rien"), "y", ""}});
    EXPECT_EQ(r.erreur, "aucun PDF à assembler");
    EXPECT_FALSE(fs::exists(cible));
    EXPECT_FALSE(fs::exists(cible + ".tmp"));
}

TEST_F(Fusion, CibleImpossible) {
    const ResultatFusion r = fusionnerPDF(dossier_ + "/absent/f.pdf", {{fichier("a.pdf", essai::pdfMinimal(1, "A")), "A", ""}});
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.erreur.find("absent/f.pdf.tmp"), std::string::npos) << r.erreur;
}

}  // namespace
}  // namespace tessaro::documents
