#pragma once
// Text for the XML parts of Office packages (XML 1.0 section 2.2): the five markup characters as
// entities, and what XML 1.0 cannot hold removed (control characters other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, surrogates and bytes that are not UTF-8).

#include <string>
#include <string_view>

namespace tessaro::echanges {

// Appends `texte` escaped for element content or a quoted attribute value.
void ajouterXml(std::string_view texte, std::string& sortie);
std::string xml(std::string_view texte);
// `texte` without what XML 1.0 cannot hold, not escaped (for values that are escaped later).
std::string nettoyer(std::string_view texte);

}  // namespace tessaro::echanges
