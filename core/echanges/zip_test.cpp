/*
 * Tests the zip writer and the zip reader against each other. CRC-32 and DOS-date packing are
 * checked against known values, and the deflater's output is inflated back. Whole archives are
 * read back member by member, and by an external unzip when one is installed. The reader's caps on
 * claimed size and member count are checked on archives assembled from the record builders. Test
 * data come from two deterministic generators, one of near-random bytes and one of repetitive
 * XML-like text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data/classeur.h"
#include "data/inflation.h"
#include "echanges/deflate.h"
#include "echanges/zip.h"

namespace tessaro::echanges {
namespace {

// Linear congruential generator that keeps only the top byte of each state, since the low bits of
// such a generator cycle quickly. The same seed always yields the same bytes, which the Deflate
// test uses to build a text whose second half repeats the first, 40000 bytes back.
std::string pseudoAleatoire(std::size_t n, std::uint32_t graine) {
  std::string s(n, '\0');
  for (char& c : s) {
    graine = graine * 1664525u + 1013904223u;
    c = static_cast<char>(graine >> 24);
  }
  return s;
}

// Concatenates cells numbered A0, A1, … until at least n bytes, then cuts to exactly n. The shared
// markup is what lets it compress to under a quarter, as checked after the Deflate loop.
std::string repetitif(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s += "<c r=\"A" + std::to_string(i) + "\"><v>0.5</v></c>";
  return s.substr(0, n);
}

TEST(Crc32, ValeurDeControleEtSuite) {
  // 0xCBF43926 is the standard CRC-32 check value for the ASCII digits 1 to 9. The last line
  // checks that continuing from the CRC of the first five digits gives the same result.
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32(""), 0u);
  EXPECT_EQ(crc32("6789", crc32("12345")), 0xCBF43926u);
}

TEST(DateDos, ChampsEtBornes) {
  const DateDos d = dateDos(2026, 12, 16, 22, 41, 59);
  EXPECT_EQ(d.date, ((2026 - 1980) << 9) | (12 << 5) | 16);
  // Seconds are kept in two-second units, so 59 s becomes 29. The date packs year − 1980 = 46 from
  // bit 9 up, month 12 in bits 5–8 and day 16 below.
  EXPECT_EQ(d.heure, (22 << 11) | (41 << 5) | 29);
  EXPECT_EQ(dateDos(1970, 1, 1, 0, 0, 0).date, (1 << 5) | 1);  // before DOS time: 1980-01-01
  // Year 2200 is clamped to 127, the largest 7-bit year field, that is 2107.
  EXPECT_EQ(dateDos(2200, 1, 1, 0, 0, 0).date >> 9, 127);
}

// The inflater of the zip reader decodes what the deflater wrote, for texts that exercise literals,
// short and 258-byte matches, far distances and the empty stream.
TEST(Deflate, LeLecteurRetrouveLesOctets) {
  const std::string cas[] = {"",
                             "a",
                             std::string(100000, 'x'),
                             repetitif(300000),
                             pseudoAleatoire(70000, 7),
                             pseudoAleatoire(40000, 3) + pseudoAleatoire(40000, 3),
                             "abcabcabcabd" + std::string(5, '\0')};
  for (const std::string& donnees : cas) {
    // The inflater is given the expected size of its output.
    const auto relu = classeur::inflater(deflater(donnees), donnees.size());
    ASSERT_TRUE(relu.has_value()) << donnees.size();
    EXPECT_EQ(*relu, donnees);
  }
  EXPECT_LT(deflater(repetitif(300000)).size(), 300000u / 4);
}

TEST(Zip, AllerRetourOctetPourOctet) {
  const std::vector<EntreeZip> entrees = {
      {"texte.xml", repetitif(50000), Compression::Deflate},
      {"aléatoire.bin", pseudoAleatoire(5000, 11), Compression::Deflate},  // does not shrink: stored
      {"dossier/vide.txt", "", Compression::Deflate},
      {"image.png", pseudoAleatoire(300, 5), Compression::Stockee},
  };
  const std::string zip = ecrireZip(entrees, dateDos(2026, 6, 1, 12, 0, 0));
  for (const EntreeZip& e : entrees) {
    const auto relu = classeur::extraireDuZip(zip, e.nom);
    ASSERT_TRUE(relu.has_value()) << e.nom;
    EXPECT_EQ(*relu, e.data) << e.nom;
  }
  // The 50000-byte text must at least halve, while the random member and the PNG count at full
  // size, leaving 600 bytes for headers and directory.
  EXPECT_LT(zip.size(), 50000u / 2 + 5000 + 300 + 600);
}

// Beyond 65,534 members the count lives in the Zip64 end records; the classic record says 0xFFFF.
TEST(Zip, Zip64QuandLesMembresDepassentLeCompte) {
  std::vector<EntreeZip> entrees;
  // 70000 members exceed the 65534 allowed by the classic record; empty stored data keeps the
  // archive small.
  for (int i = 0; i < 70000; ++i) entrees.push_back({std::to_string(i), "", Compression::Stockee});
  const std::string zip = ecrireZip(entrees);
  ASSERT_GE(zip.size(), 22u + 76u);
  // Counting from the end: the 22-byte classic record, before it the 20-byte Zip64 locator, and
  // before that the 56-byte Zip64 end record.
  EXPECT_EQ(zip.substr(zip.size() - 22 - 20, 4), std::string("PK\x06\x07", 4));
  EXPECT_EQ(zip.substr(zip.size() - 22 - 20 - 56, 4), std::string("PK\x06\x06", 4));
  // Offset 8 of the classic record is the member count on this disk, saturated to 0xFFFF.
  EXPECT_EQ(zip.substr(zip.size() - 22 + 8, 2), "\xFF\xFF");
}

// An independent reader accepts the archive (Info-ZIP's unzip, when installed).
TEST(Zip, UnzipTestAccepteLArchive) {
  // Runs only where the unzip command exists.
  if (std::system("unzip -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "unzip absent";
  const std::string chemin = testing::TempDir() + "essai-ecrivain.zip";
  {
    std::ofstream f(chemin, std::ios::binary);
    f << ecrireZip({{"a/é.txt", repetitif(20000)}, {"b.bin", pseudoAleatoire(1000, 1)}}, dateDos(2026, 1, 2, 3, 4, 6));
  }
  // unzip -t tests the members and -q silences it; exit status 0 means the archive passed.
  EXPECT_EQ(std::system(("unzip -tq '" + chemin + "' > /dev/null").c_str()), 0);
  std::remove(chemin.c_str());
}

// A zip bomb: one member whose central directory claims 10 GB (Zip64) or 4 GB. It is refused from the
// directory, before any byte is inflated, with the cap's message.
TEST(ZipLecture, ArchiveQuiPretendDixGigaOctetsRefusee) {
  std::string zip = ecrireZip({{"bombe.bin", std::string(1000, 'a')}});
  // A member claiming 10000000000 uncompressed bytes from 100 compressed ones; zip64 is passed so
  // the local header can carry those sizes.
  Membre m{"bombe.bin", 8, {}, 0, 10'000'000'000ull, 100, 0};
  const std::string local = enteteLocal(m, true);
  const std::string centrale = entreeCentrale(m);
  // Local header, then 100 zero bytes as the compressed data, then the directory, which therefore
  // starts at local.size() + 100.
  const std::string bombe = local + std::string(100, '\0') + centrale + finDArchive(1, local.size() + 100, centrale.size());
  const std::string message = "Archive ZIP refusée : plus de 256 Mo une fois décompressée";
  EXPECT_EQ(classeur::lireZip(bombe).erreur, message);
  EXPECT_EQ(classeur::lireXlsx(bombe).erreur, message);
  EXPECT_FALSE(classeur::extraireDuZip(bombe, "bombe.bin"));
  // The ordinary archive built first still reads, so the refusal comes from the claimed size and
  // not from the format.
  const classeur::Archive lu = classeur::lireZip(zip);
  ASSERT_EQ(lu.erreur, "");
  ASSERT_EQ(lu.membres.size(), 1u);
  EXPECT_EQ(lu.membres[0].second, std::string(1000, 'a'));
  EXPECT_EQ(classeur::lireZip("PK pas une archive").erreur, "Fichier ZIP / XLSX illisible");
}

TEST(ZipLecture, TropDeMembresRefuse) {
  // One member over the cap, every one with the same name and no data.
  std::vector<EntreeZip> entrees(classeur::MEMBRES_ZIP_MAX + 1, EntreeZip{"x", "", Compression::Stockee});
  EXPECT_EQ(classeur::lireZip(ecrireZip(entrees)).erreur, "Archive ZIP refusée : plus de 10 000 fichiers");
}

}  // namespace
}  // namespace tessaro::echanges
