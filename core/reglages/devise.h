#pragma once
// A change of the project's currency or exchange rate. Every price the user typed in the project is in
// the project's currency; a new currency therefore converts them with the two rates (each "1 USD = rate
// units"), so that the same numbers never stand under another currency. When a rate is unknown the
// prices are kept and the message says they must be checked.

#include <string>
#include <string_view>

#include "commun/json.h"

namespace tessaro::reglages {

struct ChangementDevise {
  Json eco;              // the project's `eco` section after the change
  double facteur = 1;    // factor applied to the prices (1 when kept)
  bool converti = false; // true when the prices were converted
  std::string message;   // French, for a toast; empty when nothing changed
};

// `eco` the project's section; `devise` the new currency; `taux` its rate (1 USD = taux units; ignored
// for USD, unknown when not positive).
ChangementDevise changerDevise(const Json& eco, std::string_view devise, double taux);

Json versJson(const ChangementDevise& c);

}  // namespace tessaro::reglages
