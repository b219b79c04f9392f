/*
 * Checks which title and class pairs count as the fallback's windows, and the layout of icon data
 * built from the program's own PNG.
 */
#include "fallback/fenetres_x11.h"

#include <gtest/gtest.h>

#include "commun/codage.h"

namespace tessaro::secours {
namespace {

TEST(FenetresNavigateur, ReconnuesParTitreEtClasse) {
    struct Cas {
        const char* titre;
        const char* classe;
        bool attendu;
    };
    const Cas cas[] = {
        {"Tessaro 3D Solar", "Chromium", true},
        {"Tessaro 3D Solar – Villa Limete", "chromium-browser", true},
        {"Tessaro 3D Solar", "Google-chrome", true},
        {"Tessaro 3D Solar", "Tessaro-3D-Solar", false},  // the program's own window
        {"Autre site – Tessaro 3D Solar", "Chromium", false},
        {"", "Chromium", false},
    };
    // A match needs the title to begin with the product and the class to contain "chrom" in any
    // case. This rejects the program's own window and a title that has the product only later on.
    for (const Cas& c : cas) EXPECT_EQ(fenetreDuNavigateur(c.titre, c.classe, "Tessaro 3D Solar"), c.attendu) << c.titre << " / " << c.classe;
}

TEST(FenetresNavigateur, IconeDuProgrammeEnDeuxTailles) {
    const auto png = lireFichier(std::string(TESSARO_SOURCES) + "/assets/icones/icone.png");
    ASSERT_TRUE(png);
    const std::vector<unsigned long> d = donneesIcone(*png, {48, 16});
    // Each size contributes a width item, a height item and one item per pixel.
    ASSERT_EQ(d.size(), 2u + 48 * 48 + 2u + 16 * 16);
    EXPECT_EQ(d[0], 48u);
    EXPECT_EQ(d[1], 48u);
    EXPECT_EQ(d[2 + 48 * 48], 16u);
    EXPECT_EQ(d[3 + 48 * 48], 16u);
    // Some pixel of the icon is opaque, and every item is a 32-bit ARGB value.
    bool opaque = false;
    for (std::size_t i = 2; i < 2 + 48 * 48; ++i) {
        EXPECT_LE(d[i], 0xFFFFFFFFul);
        opaque = opaque || (d[i] >> 24) == 0xFF;
    }
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(donneesIcone("pas une image", {48}).empty());
}

}  // namespace
}  // namespace tessaro::secours
