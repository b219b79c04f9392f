/*
 * Prepares text for XML parts. sequenceUtf8 decodes one UTF-8 sequence with strict checks,
 * pourChaqueCaracterePermis walks the text and passes on only the characters XML 1.0 allows, and
 * ajouterXml and nettoyer differ only in whether the five markup characters become entities. An
 * ill-formed byte is skipped alone, so decoding picks up again at the next byte.
 */
#include "echanges/xml.h"

#include <cstdint>

namespace tessaro::echanges {

namespace {

// Length of the well-formed UTF-8 sequence at `i` (1 to 4) and its code point; 0 when ill-formed.
std::size_t sequenceUtf8(std::string_view t, std::size_t i, std::uint32_t& point) {
  const auto o = static_cast<unsigned char>(t[i]);
  std::size_t n = 0;
  std::uint32_t minimum = 0;
  if (o < 0x80) {
    point = o;
    return 1;
  }
  // The lead byte sets the length and the payload bits. `minimum` rejects overlong forms: C0 80
  // decodes to 0, which is below 0x80, so it is refused.
  if ((o & 0xE0) == 0xC0) n = 2, point = o & 0x1F, minimum = 0x80;
  else if ((o & 0xF0) == 0xE0) n = 3, point = o & 0x0F, minimum = 0x800;
  else if ((o & 0xF8) == 0xF0) n = 4, point = o & 0x07, minimum = 0x10000;
  else return 0;
  // A sequence cut short by the end of the text is rejected.
  if (i + n > t.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto suite = static_cast<unsigned char>(t[i + k]);
    if ((suite & 0xC0) != 0x80) return 0;
    point = (point << 6) | (suite & 0x3F);
  }
  // Code points above U+10FFFF and the surrogate range are rejected.
  if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return n;
}

bool permisEnXml(std::uint32_t point) {
  // Below 0x20 only tab, line feed and carriage return pass.
  if (point < 0x20) return point == 0x09 || point == 0x0A || point == 0x0D;
  return point != 0xFFFE && point != 0xFFFF;
}

// Calls `faire(point, sequence)` for every character XML 1.0 may hold.
template <typename Faire>
void pourChaqueCaracterePermis(std::string_view texte, Faire faire) {
  for (std::size_t i = 0; i < texte.size();) {
    std::uint32_t point = 0;
    const std::size_t n = sequenceUtf8(texte, i, point);
    if (n == 0) {
      // Skipping a single byte keeps the valid characters that follow a bad byte.
      ++i;
      continue;
    }
    if (permisEnXml(point)) faire(point, texte.substr(i, n));
    i += n;
  }
}

}  // namespace

void ajouterXml(std::string_view texte, std::string& sortie) {
  pourChaqueCaracterePermis(texte, [&sortie](std::uint32_t point, std::string_view sequence) {
    switch (point) {
      case '&': sortie += "&amp;"; break;
      case '<': sortie += "&lt;"; break;
      case '>': sortie += "&gt;"; break;
      case '"': sortie += "&quot;"; break;
      case '\'': sortie += "&apos;"; break;
      // Characters that are not markup are copied as their original bytes, multibyte ones
      // included.
      default: sortie += sequence;
    }
  });
}

std::string nettoyer(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  pourChaqueCaracterePermis(texte, [&sortie](std::uint32_t, std::string_view sequence) { sortie += sequence; });
  return sortie;
}

std::string xml(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  ajouterXml(texte, sortie);
  return sortie;
}

}  // namespace tessaro::echanges
