// The system facilities the print engine's sources name, without a system behind them: the fuzz target
// drives the DevTools conversation only, and starts no browser.
#include "platform/systeme.h"

namespace tessaro::systeme {

std::string navigateur() { return {}; }
bool creerDossier(const std::string&) { return false; }

}  // namespace tessaro::systeme
