/*
 * Checks the extension rule for stored entries, then the bytes of written archives. One archive
 * holds a deflated, a stored and an empty entry with accented names; another holds 65536 entries
 * and needs Zip64 end records. Fields are read with little-endian helpers at offsets fixed by the
 * zip format. When an unzip command exists, it must also test and extract the archives.
 */
#include "documents/zip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "commun/codage.h"
#include "files/ecriture.h"

namespace tessaro::documents {
namespace {

namespace fs = std::filesystem;

TEST(Zip, CompressionSelonLExtension) {
    struct Cas {
        const char* nom;
        Compression attendue;
    } cas[] = {
        {"a.pdf", Compression::Stockee},  {"A.PDF", Compression::Stockee},     {"x/b.xlsx", Compression::Stockee},
        {"c.jpg", Compression::Stockee},  {"d.zip", Compression::Stockee},     {"e.tsolar", Compression::Deflate},
        {"f.csv", Compression::Deflate},  {"g.pdf/h", Compression::Deflate},   {"sans", Compression::Deflate},
        {"i.jpeg", Compression::Deflate},
    };
    // Each failing case prints its name, since the loop alone would not show which row failed.
    for (const auto& c : cas) EXPECT_EQ(compressionPour(c.nom), c.attendue) << c.nom;
}

std::uint32_t u32(const std::string& s, std::size_t i) {
    // Reads little-endian. The top byte is widened to uint32_t before the shift by 24, so a byte
    // of 0x80 or more does not shift into an int's sign bit.
    return static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8 |
           static_cast<unsigned char>(s[i + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 3])) << 24;
}
std::uint16_t u16(const std::string& s, std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8);
}

TEST(Zip, EntreesStockeesEtCompresseesAuxNomsFrancais) {
    char modele[] = "/tmp/zip-XXXXXX";
    const std::string dossier = mkdtemp(modele);
    const std::string texte(100000, 'a');
    ASSERT_TRUE(ecrireFichierSur(dossier + "/note.txt", texte));
    ASSERT_TRUE(ecrireFichierSur(dossier + "/doc.pdf", "%PDF-1.4 contenu"));
    // An empty source checks that deflating nothing still yields a valid entry.
    ASSERT_TRUE(ecrireFichierSur(dossier + "/vide.csv", ""));
    const std::string zip = dossier + "/a.zip";
    {
        EcrivainZip z(zip);
        ASSERT_TRUE(z.ajouterFichier("Études/Note été.txt", dossier + "/note.txt", Compression::Deflate, 1700000000));
        ASSERT_TRUE(z.ajouterFichier("Études/doc.pdf", dossier + "/doc.pdf", Compression::Stockee, 1700000000));
        ASSERT_TRUE(z.ajouterFichier("vide.csv", dossier + "/vide.csv", Compression::Deflate, 1700000000));
        // A missing source fails and names itself in the error. The three entries added before it
        // still reach the directory written below.
        EXPECT_FALSE(z.ajouterFichier("x", dossier + "/absent", Compression::Deflate, 0));
        EXPECT_NE(z.erreur().find("absent"), std::string::npos);
        z.terminer();
    }
    const std::string octets = *lireFichier(zip);
    // End record: 3 entries; first central entry: UTF-8 flag, deflate, the name as given.
    const std::size_t fin = octets.size() - 22;
    ASSERT_EQ(u32(octets, fin), 0x06054b50u);
    EXPECT_EQ(u16(octets, fin + 10), 3);
    const std::size_t central = u32(octets, fin + 16);
    EXPECT_EQ(u32(octets, central), 0x02014b50u);
    // 0x0800 is the UTF-8 name flag. The central entry holds its compressed size at 20, its full
    // size at 24, its name length at 28 and its name from 46.
    EXPECT_EQ(u16(octets, central + 8), 0x0800);
    EXPECT_EQ(u16(octets, central + 10), 8);
    EXPECT_EQ(u32(octets, central + 24), texte.size());
    EXPECT_LT(u32(octets, central + 20), 1000u) << "compressé";
    EXPECT_EQ(octets.substr(central + 46, u16(octets, central + 28)), "Études/Note été.txt");
    // The local header got its CRC and sizes back.
    EXPECT_EQ(u32(octets, 14), u32(octets, central + 16));
    EXPECT_EQ(u32(octets, 22), texte.size());

    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + zip + "' >/dev/null 2>&1").c_str()), 0);
        EXPECT_EQ(std::system(("cd '" + dossier + "' && unzip -q a.zip -d sortie >/dev/null 2>&1").c_str()), 0);
        EXPECT_EQ(lireFichier(dossier + "/sortie/Études/Note été.txt").value_or(""), texte);
        EXPECT_EQ(lireFichier(dossier + "/sortie/Études/doc.pdf").value_or(""), "%PDF-1.4 contenu");
    }
    fs::remove_all(dossier);
}

TEST(Zip, Zip64QuandLesEntreesDepassent65535) {
    char modele[] = "/tmp/zip64-XXXXXX";
    const std::string dossier = mkdtemp(modele);
    ASSERT_TRUE(ecrireFichierSur(dossier + "/vide", ""));
    const std::string zip = dossier + "/grand.zip";
    EcrivainZip z(zip);
    // 65536 entries is one more than a 16-bit count holds, so the classic record's count must
    // saturate at 0xFFFF.
    for (int i = 0; i < 65536; ++i)
        ASSERT_TRUE(z.ajouterFichier(std::to_string(i), dossier + "/vide", Compression::Stockee, 1700000000));
    ASSERT_TRUE(z.terminer());
    const std::string octets = *lireFichier(zip);
    // The classic end record says "see Zip64"; the Zip64 record and its locator precede it.
    const std::size_t fin = octets.size() - 22;
    ASSERT_EQ(u32(octets, fin), 0x06054b50u);
    EXPECT_EQ(u16(octets, fin + 10), 0xFFFF);
    // The Zip64 locator is 20 bytes long, and the Zip64 end record before it is 56 bytes with no
    // extensible data.
    EXPECT_EQ(u32(octets, fin - 20), 0x07064b50u);
    EXPECT_EQ(u32(octets, fin - 20 - 56), 0x06064b50u);
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + zip + "' >/dev/null 2>&1").c_str()), 0);
    }
    fs::remove_all(dossier);
}

}  // namespace
}  // namespace tessaro::documents
