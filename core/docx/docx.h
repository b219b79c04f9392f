#pragma once
// TSDocxNatif: a document of the program, written as HTML, turned into a Word document (.docx,
// WordprocessingML, ECMA-376): headings that appear in the navigation pane, tables with a repeated header
// row, embedded PNG and JPEG pictures, the title page, a page break before every chapter, landscape
// sections for the A3 plates, and a footer with the company line and the page numbers.

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::docx {

struct Options {
  std::string titre;      // overrides the document title (else the HTML title, else "Document")
  bool brouillon = false;  // draft mode: "BROUILLON" header and the draft footer
  std::string date;       // creation time "YYYY-MM-DDThh:mm:ssZ" (the core has no clock)
};

// One part of the package, in the package's order.
struct Partie {
  std::string nom, data;
};

struct Document {
  std::vector<Partie> parties;
  std::vector<std::string> nonPlaces;  // pictures that could not be placed, e.g. "image SVG (image 3)"
};

// The package parts for `html`.
Document parties(std::string_view html, const Options& options);

// The .docx bytes (the parts zipped by the program's zip writer).
std::string ecrire(const Document& d, const std::string& date);

// Natural size in pixels of a PNG (header words) or JPEG (first start-of-frame marker); 800 × 500 when
// unknown.
struct Taille {
  double l = 800, h = 500;
};
Taille tailleImage(std::string_view octets, bool png);

}  // namespace tessaro::docx
