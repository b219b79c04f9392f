/*
 * Builds an .xlsx package in memory from JSON sheet data. ecrireXlsx normalises the input,
 * computes column letters once for the widest row of any sheet, makes the sheet names unique, and
 * builds each XML part as a string before handing the list to ecrireZip. The parts share one
 * numbering: sheet n is sheetn.xml, sheetId n and rIdn in the workbook relationships, and the
 * styles part takes rId count+1. Every cell goes through cellule, which dispatches on the JSON
 * type to the number, boolean, formula or inline-string writers, all appending to one growing
 * string. The Style values used in cells must match the order of cellXfs in styles().
 */
#include "echanges/xlsx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <vector>

#include "commun/js.h"
#include "echanges/xml.h"

namespace tessaro::echanges {

namespace {

using js::ajouterNombre;
using js::stringify;

constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr std::string_view NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Used when `larg` has no entry for a column, or when its entry is not a finite positive number.
constexpr double LARGEUR_PAR_DEFAUT = 18;

// Each value is an index into cellXfs in styles(), in the same order. ouvrirCellule writes it as
// one digit, so values must stay below 10.
enum Style : int { NORMAL = 0, ENTETE = 1, GRAS = 2, SAISIE = 3 };

// Any other name, including an empty one, gives NORMAL. A string `s` therefore overrides the row
// style even when it is not recognised.
int styleNomme(std::string_view nom) {
  if (nom == "entete") return ENTETE;
  if (nom == "gras") return GRAS;
  if (nom == "saisie") return SAISIE;
  return NORMAL;
}

// Bijective base 26, built from the last letter backwards. Column 27 gives n = 28: (27 % 26) = 1
// gives 'B', then n = 27 / 26 = 1 gives 'A', so the result is "AB". Columns 0, 25 and 26 give "A",
// "Z" and "AA".
std::string lettresDeColonne(std::size_t colonne) {
  std::string lettres;
  for (std::size_t n = colonne + 1; n > 0; n = (n - 1) / 26) lettres.insert(lettres.begin(), static_cast<char>('A' + (n - 1) % 26));
  return lettres;
}

// French spreadsheet function names and their OOXML names.
constexpr std::pair<std::string_view, std::string_view> FONCTIONS[] = {
    {"SI", "IF"},          {"ET", "AND"},          {"OU", "OR"},          {"NON", "NOT"},
    {"SOMME", "SUM"},      {"MOYENNE", "AVERAGE"}, {"ARRONDI", "ROUND"},  {"ARRONDI.SUP", "ROUNDUP"},
    {"ARRONDI.INF", "ROUNDDOWN"}, {"RACINE", "SQRT"}, {"PUISSANCE", "POWER"}, {"ENT", "INT"},
    {"TRONQUE", "TRUNC"},  {"PLAFOND", "CEILING"},  {"PLANCHER", "FLOOR"}, {"SIERREUR", "IFERROR"},
    {"NB", "COUNT"},       {"RECHERCHEV", "VLOOKUP"}, {"CONCATENER", "CONCATENATE"}, {"TEXTE", "TEXT"},
    {"VRAI", "TRUE"},      {"FAUX", "FALSE"},       {"MOD", "MOD"},       {"LOG10", "LOG10"},
};

// '.' counts as part of a name, so ARRONDI.SUP is read as one word. The same test decides where a
// word starts in formuleOoxml.
bool caractereDeNom(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; }

// The match ignores ASCII case only. A name not in FONCTIONS, such as MAX, is returned as given,
// as a view into the caller's text, so that text must outlive the result.
std::string_view nomAnglais(std::string_view nom) {
  std::string majuscules(nom);
  for (char& c : majuscules) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& [fr, en] : FONCTIONS)
    if (majuscules == fr) return en;
  return nom;
}

// ---- cells

void ajouterValeurNumerique(double x, std::string& xml) {
  xml += "<v>";
  ajouterNombre(x, xml);
  xml += "</v>";
}

// Writes the r attribute from the column letters and the 0-based row plus one, so column "B" and
// row 2 give "B3". s is left out for NORMAL, and t is left out when `type` is empty, which is how
// number cells are written.
void ouvrirCellule(std::string& xml, const std::string& colonne, std::size_t ligne, int style, std::string_view type) {
  xml += "<c r=\"";
  xml += colonne;
  ajouterNombre(static_cast<double>(ligne + 1), xml);
  xml += '"';
  if (style != NORMAL) {
    xml += " s=\"";
    xml += static_cast<char>('0' + style);
    xml += '"';
  }
  if (!type.empty()) {
    xml += " t=\"";
    xml += type;
    xml += '"';
  }
  xml += '>';
}

// Inline strings avoid a shared-strings part. xml:space="preserve" keeps leading and trailing
// spaces, such as "  espaces  " in the tests.
void celluleTexte(std::string& xml, const std::string& colonne, std::size_t ligne, int style, std::string_view texte) {
  ouvrirCellule(xml, colonne, ligne, style, "inlineStr");
  xml += "<is><t xml:space=\"preserve\">";
  ajouterXml(texte, xml);
  xml += "</t></is></c>";
}

// Strings are taken as raw text. Numbers, objects, arrays and null are written as their JSON
// serialisation.
std::string texteDe(const Json& valeur) {
  if (valeur.is_string()) return std::string(texte(valeur));
  return stringify(valeur);
}

// Chooses t from the cached value: a string gives "str", a boolean gives "b" written as 1 or 0,
// and a finite number gets no t. A null, missing or non-finite `v` gives a formula with no <v> and
// no t. The formula text goes through formuleOoxml before it is escaped.
void celluleFormule(std::string& xml, const std::string& colonne, std::size_t ligne, int style, const Json& cellule) {
  const Json& v = champ(cellule, "v");
  const bool nombreFini = v.is_number() && std::isfinite(nombre(v, 0));
  std::string_view type;
  if (v.is_string()) type = "str";
  else if (v.is_boolean()) type = "b";
  ouvrirCellule(xml, colonne, ligne, style, type);
  xml += "<f>";
  ajouterXml(formuleOoxml(texteDe(champ(cellule, "f"))), xml);
  xml += "</f>";
  if (nombreFini) {
    ajouterValeurNumerique(nombre(v, 0), xml);
  } else if (v.is_string()) {
    xml += "<v>";
    ajouterXml(texte(v), xml);
    xml += "</v>";
  } else if (v.is_boolean()) {
    xml += booleen(v, false) ? "<v>1</v>" : "<v>0</v>";
  }
  xml += "</c>";
}

void cellule(std::string& xml, const std::string& colonne, std::size_t ligne, int styleDeLigne, const Json& c) {
  // A null writes no <c> at all, so the row has a gap at that column and the reader sees no cell
  // there.
  if (c.is_null()) return;
  if (c.is_number()) {
    const double x = nombre(c, 0);
    // NaN and infinity have no XML number form, so such cells are left out entirely.
    if (!std::isfinite(x)) return;
    ouvrirCellule(xml, colonne, ligne, styleDeLigne, {});
    ajouterValeurNumerique(x, xml);
    xml += "</c>";
    return;
  }
  if (c.is_boolean()) {
    ouvrirCellule(xml, colonne, ligne, styleDeLigne, "b");
    xml += booleen(c, false) ? "<v>1</v></c>" : "<v>0</v></c>";
    return;
  }
  // An object is treated as a cell record only when it has `f` or `v`. Any other object falls
  // through and is written as its JSON text.
  if (c.is_object() && (c.contains("f") || c.contains("v"))) {
    const Json& s = champ(c, "s");
    // A string `s` replaces the row style, even on the header row. A non-string or missing `s`
    // keeps the row style.
    const int style = s.is_string() ? styleNomme(texte(s)) : styleDeLigne;
    if (c.contains("f")) return celluleFormule(xml, colonne, ligne, style, c);
    const Json& v = champ(c, "v");
    // Numbers, booleans and null recurse into the first branches, keeping the chosen style. Any
    // other `v`, including an object or an array, becomes its text as an inline string.
    if (v.is_number() || v.is_boolean() || v.is_null()) {
      return cellule(xml, colonne, ligne, style, v);
    }
    return celluleTexte(xml, colonne, ligne, style, texteDe(v));
  }
  celluleTexte(xml, colonne, ligne, styleDeLigne, texteDe(c));
}

// ---- parts

std::string feuilleXml(const Json& feuille, const std::vector<std::string>& colonnes) {
  const Json& lignes = champ(feuille, "lignes");
  const Json& larg = champ(feuille, "larg");
  // The first row is treated as a header unless `entete` is explicitly false.
  const bool entete = booleen(champ(feuille, "entete"), true);
  // nColonnes counts only this sheet's widest row and sizes <cols>. `colonnes` covers the widest
  // row of every sheet.
  std::size_t nColonnes = 0;
  for (const Json& ligne : lignes.is_array() ? lignes : Json::array())
    if (ligne.is_array()) nColonnes = std::max(nColonnes, ligne.size());

  std::string xml;
  // This is only a capacity estimate, about 24 bytes per cell plus per-row overhead; output is not
  // limited by it.
  xml.reserve(64 + lignes.size() * (nColonnes * 24 + 16));
  xml += DECLARATION;
  xml += "<worksheet xmlns=\"";
  xml += NS_MAIN;
  xml += "\" xmlns:r=\"";
  xml += NS_REL;
  xml += "\"><sheetViews><sheetView workbookViewId=\"0\">";
  // Freezes row 1 and puts the selection on A2, so the header stays visible while scrolling.
  if (entete)
    xml += "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
           "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/>";
  xml += "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  if (nColonnes > 0) {
    xml += "<cols>";
    for (std::size_t c = 0; c < nColonnes; ++c) {
      // With "larg": [30] and two columns, column 1 gets 30 and column 2 gets 18. Widths above 255
      // are clamped to 255, and zero, negative or non-finite widths fall back to 18.
      const double l = nombre(element(larg, c), LARGEUR_PAR_DEFAUT);
      xml += "<col min=\"";
      ajouterNombre(static_cast<double>(c + 1), xml);
      xml += "\" max=\"";
      ajouterNombre(static_cast<double>(c + 1), xml);
      xml += "\" width=\"";
      ajouterNombre(std::isfinite(l) && l > 0 ? std::min(l, 255.0) : LARGEUR_PAR_DEFAUT, xml);
      xml += "\" customWidth=\"1\"/>";
    }
    xml += "</cols>";
  }
  xml += "<sheetData>";
  // Every entry emits a <row>, even an empty or non-array one, so row numbers stay equal to index
  // + 1.
  for (std::size_t r = 0; r < lignes.size(); ++r) {
    const Json& ligne = lignes[r];
    xml += "<row r=\"";
    ajouterNombre(static_cast<double>(r + 1), xml);
    xml += "\">";
    // Only row index 0 gets the header style, and only when `entete` holds.
    const int style = (entete && r == 0) ? ENTETE : NORMAL;
    if (ligne.is_array())
      for (std::size_t c = 0; c < std::min(ligne.size(), colonnes.size()); ++c) cellule(xml, colonnes[c], r, style, ligne[c]);
    xml += "</row>";
  }
  xml += "</sheetData></worksheet>";
  return xml;
}

std::string typesDeContenu(std::size_t feuilles) {
  std::string xml(DECLARATION);
  xml += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
  // One override per sheet. The part names must match the sheetn.xml names given in ecrireXlsx.
  for (std::size_t n = 1; n <= feuilles; ++n) {
    xml += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(n) +
           ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  xml += "</Types>";
  return xml;
}

std::string liensRacine() {
  std::string xml(DECLARATION);
  // rId1 points the package at the workbook and rId2 at the core properties.
  xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
         "Target=\"docProps/core.xml\"/></Relationships>";
  return xml;
}

std::string proprietes(std::string_view titre) {
  std::string xml(DECLARATION);
  xml += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>";
  // An empty title is replaced by the default title string.
  ajouterXml(titre.empty() ? "Tessaro 3D Solar" : titre, xml);
  xml += "</dc:title><dc:creator>Tessaro 3D Solar – VELDORA GROUP</dc:creator></cp:coreProperties>";
  return xml;
}

std::string classeurXml(const std::vector<std::string>& noms) {
  std::string xml(DECLARATION);
  xml += "<workbook xmlns=\"";
  xml += NS_MAIN;
  xml += "\" xmlns:r=\"";
  xml += NS_REL;
  xml += "\"><bookViews><workbookView/></bookViews><sheets>";
  // The n-th name gets sheetId n and r:id rIdn. liensClasseur must define rIdn pointing at
  // worksheets/sheetn.xml.
  for (std::size_t n = 1; n <= noms.size(); ++n) {
    xml += "<sheet name=\"";
    ajouterXml(noms[n - 1], xml);
    xml += "\" sheetId=\"" + std::to_string(n) + "\" r:id=\"rId" + std::to_string(n) + "\"/>";
  }
  // Cached values are shown at once; the spreadsheet program recomputes every formula on opening.
  xml += "</sheets><calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/></workbook>";
  return xml;
}

std::string liensClasseur(std::size_t feuilles) {
  std::string xml(DECLARATION);
  xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t n = 1; n <= feuilles; ++n) {
    xml += "<Relationship Id=\"rId" + std::to_string(n) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
           "Target=\"worksheets/sheet" + std::to_string(n) + ".xml\"/>";
  }
  // The styles relationship takes the next id after the sheets, so it never collides with them.
  // With two sheets it is rId3, as the tests expect.
  xml += "<Relationship Id=\"rId" + std::to_string(feuilles + 1) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/></Relationships>";
  return xml;
}

// Cell formats: 0 normal, 1 header (bold white on blue FF1450B4), 2 bold, 3 input (pale yellow).
std::string styles() {
  std::string xml(DECLARATION);
  xml += "<styleSheet xmlns=\"";
  xml += NS_MAIN;
  // Fill 0 is the none pattern and fill 1 is gray125, written first. The custom fills are 2
  // (header blue) and 3 (pale yellow). Fonts are 0 plain, 1 bold white and 2 bold, which the four
  // cellXfs combine in Style order.
  xml += "\"><fonts count=\"3\">"
         "<font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
         "<font><b/><sz val=\"11\"/><color rgb=\"FFFFFFFF\"/><name val=\"Calibri\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
         "<fills count=\"4\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill>"
         "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF1450B4\"/><bgColor indexed=\"64\"/></patternFill></fill>"
         "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFF2CC\"/><bgColor indexed=\"64\"/></patternFill></fill>"
         "</fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/>"
         "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"3\" borderId=\"0\" xfId=\"0\" applyFill=\"1\"/></cellXfs>"
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
  return xml;
}

std::string enMinuscules(std::string t) {
  // Only ASCII letters change case. Bytes at or above 0x80 are kept, so accented names that differ
  // only in case are seen as distinct.
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// Sheet names, made unique (Excel refuses a workbook with two sheets of the same name, case ignored).
std::vector<std::string> nomsUniques(const Json& feuilles) {
  std::vector<std::string> noms;
  std::set<std::string> pris;
  for (std::size_t n = 0; n < feuilles.size(); ++n) {
    // nomDeFeuille has already replaced forbidden characters and capped the name at 31 characters.
    const std::string base = nomDeFeuille(texte(champ(feuilles[n], "nom")), n + 1);
    std::string nom = base;
    // Tries " (2)", " (3)" and so on until the lower-cased name is free. Two sheets named "Bilan"
    // give "Bilan" and "Bilan (2)".
    for (int k = 2; pris.count(enMinuscules(nom)); ++k) {
      const std::string suffixe = " (" + std::to_string(k) + ")";
      // Shortens the base, in bytes, so that base plus suffix fits the 31 limit before the suffix
      // is added.
      nom = nomDeFeuille(base.substr(0, base.size() > 31 - suffixe.size() ? 31 - suffixe.size() : base.size()), n + 1);
      // Drops further bytes from the end until the name, with the suffix still to come, is within
      // 31 bytes.
      while (nom.size() > 31 - suffixe.size() || (!nom.empty() && (static_cast<unsigned char>(nom.back()) & 0xC0) == 0x80))
        nom.pop_back();
      nom += suffixe;
    }
    pris.insert(enMinuscules(nom));
    noms.push_back(std::move(nom));
  }
  return noms;
}

}  // namespace

std::string reference(std::size_t ligne, std::size_t colonne) {
  return lettresDeColonne(colonne) + std::to_string(ligne + 1);
}

std::string nomDeFeuille(std::string_view nom, std::size_t n) {
  std::string sortie;
  std::size_t caracteres = 0;
  // Stops once 31 characters are counted. A multibyte character is copied byte by byte and counted
  // at its last byte, so it is never split.
  for (std::size_t i = 0; i < nom.size() && caracteres < 31; ++i) {
    const char c = nom[i];
    // Forbidden characters become spaces rather than being removed, so "Bilan [kWh]: a/b\c?*"
    // keeps its length and gives "Bilan  kWh   a b c  ".
    const bool interdit = c == '[' || c == ']' || c == '*' || c == '?' || c == '/' || c == '\\' || c == ':';
    sortie += interdit ? ' ' : c;
    // Counts characters, not bytes: continuation bytes of UTF-8 follow their lead byte.
    const bool finDeCaractere = i + 1 == nom.size() || (static_cast<unsigned char>(nom[i + 1]) & 0xC0) != 0x80;
    if (finDeCaractere) ++caracteres;
  }
  // Characters XML cannot hold are removed after the cut, so the result can be shorter than 31. An
  // empty or all-space result becomes "Feuille n".
  const std::string propre = nettoyer(sortie);
  if (propre.find_first_not_of(' ') == std::string::npos) return "Feuille " + std::to_string(n);
  return propre;
}

std::string formuleOoxml(std::string_view formule) {
  // Only one leading '=' is removed.
  if (!formule.empty() && formule.front() == '=') formule.remove_prefix(1);
  std::string sortie;
  sortie.reserve(formule.size() + 8);
  for (std::size_t i = 0; i < formule.size();) {
    const char c = formule[i];
    // A quoted text is copied verbatim through its closing quote, so ';', '≤' or SI( inside it
    // stay as written. An unterminated quote copies the rest of the formula.
    if (c == '"') {
      const std::size_t fin = formule.find('"', i + 1);
      const std::size_t n = fin == std::string_view::npos ? formule.size() - i : fin - i + 1;
      sortie.append(formule.substr(i, n));
      i += n;
    } else if (formule.substr(i, 3) == "\xE2\x89\xA4") {  // ≤
      sortie += "<=";
      i += 3;
    } else if (formule.substr(i, 3) == "\xE2\x89\xA5") {  // ≥
      sortie += ">=";
      i += 3;
    } else if (formule.substr(i, 3) == "\xE2\x89\xA0") {  // ≠
      sortie += "<>";
      i += 3;
    } else if (c == ';') {
      sortie += ',';
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c)) && (i == 0 || !caractereDeNom(formule[i - 1]))) {
      std::size_t fin = i;
      while (fin < formule.size() && caractereDeNom(formule[fin])) ++fin;
      const std::string_view nom = formule.substr(i, fin - i);
      const bool fonction = fin < formule.size() && formule[fin] == '(';
      // "arrondi.sup(" is upper-cased for the lookup and gives ROUNDUP. "MAX(" is not in FONCTIONS
      // and stays MAX.
      sortie += fonction ? nomAnglais(nom) : nom;
      i = fin;
    } else {
      // Digits, operators, spaces and anything else are copied byte for byte.
      sortie += c;
      ++i;
    }
  }
  return sortie;
}

std::string ecrireXlsx(const Json& feuillesDonnees, std::string_view titre, DateDos date) {
  // A non-array or empty input becomes one sheet named "Feuille 1" with no rows, so the package
  // always holds at least one worksheet.
  const Json feuilles = feuillesDonnees.is_array() && !feuillesDonnees.empty()
                            ? feuillesDonnees
                            : Json::array({Json::object({{"nom", "Feuille 1"}, {"lignes", Json::array()}})});
  std::size_t colonnesMax = 0;
  for (const Json& f : feuilles)
    for (const Json& ligne : champ(f, "lignes").is_array() ? champ(f, "lignes") : Json::array())
      if (ligne.is_array()) colonnesMax = std::max(colonnesMax, ligne.size());
  // 16384 is the worksheet column limit, A to XFD. Letters are computed once and shared by every
  // sheet.
  std::vector<std::string> colonnes(std::min<std::size_t>(colonnesMax, 16384));
  for (std::size_t c = 0; c < colonnes.size(); ++c) colonnes[c] = lettresDeColonne(c);

  const std::vector<std::string> noms = nomsUniques(feuilles);
  std::vector<EntreeZip> entrees;
  // The entries follow the same numbering as the part builders. typesDeContenu and liensClasseur
  // both receive the same sheet count as the loop below.
  entrees.push_back({"[Content_Types].xml", typesDeContenu(feuilles.size())});
  entrees.push_back({"_rels/.rels", liensRacine()});
  entrees.push_back({"docProps/core.xml", proprietes(titre)});
  entrees.push_back({"xl/workbook.xml", classeurXml(noms)});
  entrees.push_back({"xl/_rels/workbook.xml.rels", liensClasseur(feuilles.size())});
  entrees.push_back({"xl/styles.xml", styles()});
  for (std::size_t n = 0; n < feuilles.size(); ++n)
    entrees.push_back({"xl/worksheets/sheet" + std::to_string(n + 1) + ".xml", feuilleXml(feuilles[n], colonnes)});
  return ecrireZip(entrees, date);
}

}  // namespace tessaro::echanges
