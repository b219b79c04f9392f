#pragma once
// Countries and currencies of the settings: the country list with its currency and grid, the
// currencies offered for prices, and the currency a country choice selects.

#include <string>
#include <string_view>

#include "commun/json.h"

namespace tessaro::reglages {

struct Pays {
  std::string_view code;      // ISO 3166-1 alpha-2
  std::string_view nom;       // French name
  std::string_view devise;    // ISO 4217 code
  std::string_view symbole;
  int tension = 230;          // single-phase grid voltage [V]
  int frequence = 50;         // grid frequency [Hz]
};

struct Devise {
  std::string_view code;
  std::string_view libelle;
};

extern const Pays PAYS[53];
extern const Devise DEVISES[27];

// The country of a code, or null.
const Pays* trouverPays(std::string_view code);
// True when the currency is one of those offered.
bool deviseOfferte(std::string_view code);
// The currency after choosing a country: the country's own when it is offered, else `courante`.
std::string deviseDuPays(std::string_view pays, std::string_view courante);

// The low-voltage grid of a project: single-phase from the project's `reseauBT.mono`, else its country's
// voltage (`pays`, else `site.pays`: a country code of the list, or a record with `mono`/`tension`), else 230 V;
// three-phase from `reseauBT.tri`, else the record's, else derived from the single-phase voltage;
// frequency from `reseauBT.f`, else the country's, else 50 Hz.
struct ReseauBT {
  double mono = 230;
  double tri = 400;
  double f = 50;
};
ReseauBT reseauDuProjet(const Json& projet);
// The three-phase voltage of a single-phase grid: 208 V for 120 V, 220 V for 127 V, 200 V for 100 V,
// otherwise the line voltage U × √3 rounded to 10 V.
double triDuMono(double mono);
// The grid's texts: "230 V 1P+N 50 Hz", "400 V 3P+N 50 Hz".
std::string texteMono(const ReseauBT& r);
std::string texteTri(const ReseauBT& r);

// The lists as the page reads them: [{code, nom, devise, symbole, tension, frequence}], [{code, libelle}].
Json paysJson();
Json devisesJson();

}  // namespace tessaro::reglages
