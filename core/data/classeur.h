#pragma once
// Spreadsheet rows from the files a user imports: the first sheet of an XLSX workbook (a zip archive
// of XML parts, ECMA-376), or CSV text. Rows are JSON arrays of cells (number, text, or null for an
// empty cell); row i of the result is row i + 1 of the sheet, empty rows included.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commun/json.h"

namespace tessaro::classeur {

// Standard base64 ("=" padding, blanks ignored); nullopt on any other character.
std::optional<std::string> decoderBase64(std::string_view texte);
std::string encoderBase64(std::string_view octets);

// One member of a zip archive, decompressed (stored or DEFLATE); nullopt when the archive is not
// readable or has no such member.
std::optional<std::string> extraireDuZip(std::string_view archive, std::string_view nom);

// Caps of the zip reader: a zip bomb (a small archive that claims or inflates to gigabytes) is refused
// from its central directory, before anything is decompressed.
constexpr std::size_t MEMBRES_ZIP_MAX = 10000;
constexpr std::uint64_t TAILLE_ZIP_MAX = 256u << 20;  // [bytes] all members decompressed

struct Archive {
  std::vector<std::pair<std::string, std::string>> membres;  // name, bytes, in the archive's order
  std::string erreur;                                        // "" when read
};

// Every member of a zip archive. Errors: "Fichier ZIP / XLSX illisible", and the caps: "Archive ZIP
// refusée : plus de 256 Mo une fois décompressée", "Archive ZIP refusée : plus de 10 000 fichiers".
Archive lireZip(std::string_view archive);

// "" when the archive is readable and within the caps, else the error of lireZip.
std::string controlerZip(std::string_view archive);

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
