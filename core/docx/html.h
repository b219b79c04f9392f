#pragma once
// A small, lenient HTML reader for the program's own documents: elements with their attributes, text with
// the character references decoded, void elements (br, img, hr, meta…), comments and the doctype skipped,
// script and style contents kept as raw text. An end tag closes the innermost open element of that name
// (and those opened inside it); an end tag with no open element of that name is ignored. Names are
// upper-cased, attribute names lower-cased.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro::docx {

struct Noeud {
  std::string balise;  // "" for a text node
  std::string texte;   // text of a text node (decoded)
  std::vector<std::pair<std::string, std::string>> attributs;
  std::vector<Noeud> enfants;

  bool estTexte() const { return balise.empty(); }
  // The attribute's value, "" when absent.
  std::string_view attribut(std::string_view nom) const;
  bool aLaClasse(std::string_view classe) const;
  // The text of the node and its descendants, in order.
  std::string texteComplet() const;
};

// The document as a root node (balise "#document").
Noeud analyserHtml(std::string_view html);

}  // namespace tessaro::docx
