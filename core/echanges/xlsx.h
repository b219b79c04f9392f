#pragma once
// The program's XLSX writer (ECMA-376 SpreadsheetML): one worksheet part per sheet, inline strings,
// numbers, formulas with their cached values, a frozen header row in bold white on blue, column
// widths, and a workbook that asks for a full recalculation when opened.
//
// A sheet is {nom, lignes, larg, entete}: `lignes` rows of cells, `larg` column widths in characters
// (18 when missing), `entete` false when the first row is not a header (true by default). A cell is
//   - a finite number: a number;
//   - {f: formula, v: cached value}: a formula ("=" in front removed, see formuleOoxml), its cached
//     value a number, a text or a boolean;
//   - {v: value, s: style}: a value with one of the styles "entete", "gras", "saisie" (input cell);
//     a formula record may carry `s` too;
//   - null: no cell; a boolean: a boolean; anything else: its text as an inline string.

#include <cstddef>
#include <string>
#include <string_view>

#include "commun/json.h"
#include "echanges/zip.h"

namespace tessaro::echanges {

// The .xlsx bytes of the sheets; `titre` goes into the document properties ("Tessaro 3D Solar" when
// empty).
std::string ecrireXlsx(const Json& feuilles, std::string_view titre, DateDos date = {});

// A formula as OOXML stores it: no leading "=", ";" between arguments turned into ",", "≤" "≥" "≠"
// into "<=" ">=" "<>", French function names into the English ones (SI → IF, SOMME → SUM…);
// quoted texts are left alone.
std::string formuleOoxml(std::string_view formule);

// "A1" reference of a cell, both indices from 0 (columns A…Z, AA…).
std::string reference(std::size_t ligne, std::size_t colonne);

// A sheet name Excel accepts: "[", "]", "*", "?", "/", "\" and ":" as spaces, 31 characters at most,
// "Feuille n" (n from 1) when empty.
std::string nomDeFeuille(std::string_view nom, std::size_t n);

}  // namespace tessaro::echanges
