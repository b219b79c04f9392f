/*
 * Tests the XLSX writer. Some tests write a workbook and read it back with the classeur reader.
 * Others pull one part out of the zip and search its raw XML. The rest call formuleOoxml,
 * nomDeFeuille and reference directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/classeur.h"
#include "echanges/xlsx.h"

namespace tessaro::echanges {
namespace {

// Returns an empty string when the part is missing, so the emptiness checks below catch absent
// parts.
std::string partie(const std::string& xlsx, const char* nom) {
  const auto p = classeur::extraireDuZip(xlsx, nom);
  return p ? *p : std::string();
}

TEST(Xlsx, LeLecteurRetrouveLesValeurs) {
  // One row covers the main cell kinds: markup characters and quotes, surrounding spaces, a very
  // small number, formulas with number and text cached values, a null gap, a boolean and a styled
  // record.
  const Json feuilles = analyserJson(R"J([{"nom": "Données", "larg": [30], "lignes": [
      ["Appareil", "Puissance (W)", "Total"],
      ["Frigo <A&B> \"x\" 'y'", 150, {"f": "=B2*2", "v": 300}],
      ["  espaces  ", 1.5e-7, {"f": "SI(B3>=1;\"oui\";\"non\")", "v": "non"}],
      [null, true, {"v": 42, "s": "saisie"}]]}])J");
  const std::string xlsx = ecrireXlsx(feuilles, "Essai");
  const classeur::Lecture lu = classeur::lireXlsx(xlsx);
  ASSERT_EQ(lu.erreur, "");
  // Formula cells read back as their cached values, the styled record as its value, and the null
  // gap as null.
  const Json attendu = analyserJson(R"J([
      ["Appareil", "Puissance (W)", "Total"],
      ["Frigo <A&B> \"x\" 'y'", 150, 300],
      ["  espaces  ", 1.5e-7, "non"],
      [null, true, 42]])J");
  EXPECT_EQ(lu.lignes, attendu);
}

// Every string is escaped and stripped of what XML 1.0 cannot hold: the part stays well-formed.
TEST(Xlsx, TextesEchappesEtCaracteresDeControleRetires) {
  const Json feuilles = Json::array({Json::object(
      {{"nom", "a"}, {"lignes", Json::array({Json::array({std::string("x\x0B\x01y\xEF\xBF\xBFz</t>\tw\xFF")})})}})});
  const std::string feuille = partie(ecrireXlsx(feuilles, ""), "xl/worksheets/sheet1.xml");
  EXPECT_NE(feuille.find("<t xml:space=\"preserve\">xyz&lt;/t&gt;\tw</t>"), std::string::npos) << feuille;
}

TEST(Xlsx, PartiesEnTeteFigeeEtStyles) {
  // Two sheets share one name, and the second one turns the header off.
  const Json feuilles = analyserJson(R"J([{"nom": "Bilan", "lignes": [["A", "B"], [1, 2]]},
                                          {"nom": "Bilan", "lignes": [], "entete": false}])J");
  const std::string xlsx = ecrireXlsx(feuilles, "Note <1>");
  for (const char* p : {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "xl/workbook.xml",
                        "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet1.xml",
                        "xl/worksheets/sheet2.xml"}) {
    EXPECT_FALSE(partie(xlsx, p).empty()) << p;
  }
  const std::string f1 = partie(xlsx, "xl/worksheets/sheet1.xml");
  EXPECT_NE(f1.find("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"), std::string::npos);
  // B1 is in the header row, so it carries style 1. B2 below is a plain number with neither s nor
  // t.
  EXPECT_NE(f1.find("<c r=\"B1\" s=\"1\" t=\"inlineStr\">"), std::string::npos);
  EXPECT_NE(f1.find("<c r=\"B2\"><v>2</v></c>"), std::string::npos);
  // No `larg` is given, so column 2 gets the default width 18.
  EXPECT_NE(f1.find("<col min=\"2\" max=\"2\" width=\"18\" customWidth=\"1\"/>"), std::string::npos);
  EXPECT_EQ(partie(xlsx, "xl/worksheets/sheet2.xml").find("frozen"), std::string::npos);
  const std::string classeur = partie(xlsx, "xl/workbook.xml");
  EXPECT_NE(classeur.find("name=\"Bilan\" sheetId=\"1\" r:id=\"rId1\""), std::string::npos);
  EXPECT_NE(classeur.find("name=\"Bilan (2)\" sheetId=\"2\" r:id=\"rId2\""), std::string::npos);
  // Two sheets take rId1 and rId2, which leaves rId3 for the styles part.
  EXPECT_NE(partie(xlsx, "xl/_rels/workbook.xml.rels").find("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""), std::string::npos);
  EXPECT_NE(partie(xlsx, "docProps/core.xml").find("<dc:title>Note &lt;1&gt;</dc:title><dc:creator>Tessaro 3D Solar – VELDORA GROUP</dc:creator>"), std::string::npos);
  EXPECT_NE(partie(xlsx, "xl/styles.xml").find("<fgColor rgb=\"FF1450B4\"/>"), std::string::npos);
}

TEST(Xlsx, FormulesEnNotationOoxml) {
  // The cases cover quoted text left alone, the three symbol operators, lower-case French names
  // with a dotted name, and a cell reference that looks like a function name.
  const std::pair<const char*, const char*> cas[] = {
      {"=B2*2", "B2*2"},
      {"=SI(B3≤C3;\"≤ ok; SI(\";\"non\")", "IF(B3<=C3,\"≤ ok; SI(\",\"non\")"},
      {"ET(A1≥0;A1≠2)", "AND(A1>=0,A1<>2)"},
      {"=arrondi.sup(SOMME(A1:A9)/racine(3);1)", "ROUNDUP(SUM(A1:A9)/SQRT(3),1)"},
      {"=SI1+MAX(A1;B1)", "SI1+MAX(A1,B1)"},  // SI1 is a cell, not a function
  };
  for (const auto& [formule, attendu] : cas) EXPECT_EQ(formuleOoxml(formule), attendu) << formule;
}

TEST(Xlsx, NomsDeFeuilleEtReferences) {
  EXPECT_EQ(nomDeFeuille("Bilan [kWh]: a/b\\c?*", 1), "Bilan  kWh   a b c  ");
  // A 35-character name is cut to 31 characters, counting each two-byte É as one character.
  EXPECT_EQ(nomDeFeuille("Ééééééééééééééééééééééééééééééééééé", 1), std::string("Éééééééééééééééééééééééééééééé").append("é"));
  EXPECT_EQ(nomDeFeuille("", 3), "Feuille 3");
  EXPECT_EQ(reference(0, 0), "A1");
  EXPECT_EQ(reference(9, 25), "Z10");
  EXPECT_EQ(reference(0, 26), "AA1");
  // 701 is 26 × 27 − 1, the last two-letter column, so 702 is the first three-letter one.
  EXPECT_EQ(reference(0, 701), "ZZ1");
  EXPECT_EQ(reference(0, 702), "AAA1");
}

}  // namespace
}  // namespace tessaro::echanges
