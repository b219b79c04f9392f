#pragma once
// The fixed parts of a Word package and the XML pieces the document body repeats: section properties,
// inline pictures, styles, settings, footer, draft header, relationships and properties.

#include <cstdint>
#include <string>
#include <vector>

#include "docx/docx.h"

namespace tessaro::docx {

// A picture of the document: number N (from 1), extension "png" or "jpg", bytes.
struct Image {
  int n = 0;
  std::string ext, octets;
};

// A4 portrait or landscape section properties, referring to the footer (and the header in draft mode).
std::string proprietesSection(bool paysage, bool brouillon);

// An inline picture run of cx × cy EMU for relationship "rIdImg" + n.
std::string dessinEnLigne(int n, std::int64_t cx, std::int64_t cy);

std::string debutDocument();
std::string finDocument();

// Every part in the package's order, the document part given.
std::vector<Partie> paquet(const std::string& titre, const std::string& pied, const Options& options, std::string document,
                           const std::vector<Image>& images);

}  // namespace tessaro::docx
