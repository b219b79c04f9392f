#pragma once
// Spreadsheet rows from the files a user imports: the first sheet of an XLSX workbook (a zip archive
// of XML parts, ECMA-376), or CSV text. Rows are JSON arrays of cells (number, text, or null for an
// empty cell); row i of the result is row i + 1 of the sheet, empty rows included.

#include <optional>
#include <string>
#include <string_view>

#include "commun/json.h"

namespace tessaro::classeur {

// Standard base64 ("=" padding, blanks ignored); nullopt on any other character.
std::optional<std::string> decoderBase64(std::string_view texte);
std::string encoderBase64(std::string_view octets);

// One member of a zip archive, decompressed (stored or DEFLATE); nullopt when the archive is not
// readable or has no such member.
std::optional<std::string> extraireDuZip(std::string_view archive, std::string_view nom);

struct Lecture {
  Json lignes = Json::array();
  std::string erreur;  // "" when read
};

// The rows of the workbook's first sheet. Errors: "Fichier ZIP / XLSX illisible", "Aucune feuille dans
// ce classeur".
Lecture lireXlsx(std::string_view octets);

// The rows of a CSV text: separator ";" "," or tab (the most frequent of them in the first line),
// fields in double quotes with "" for a quote, a leading byte-order mark ignored. Cells are texts.
Json lireCsv(std::string_view texte);

}  // namespace tessaro::classeur
