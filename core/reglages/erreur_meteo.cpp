#include "reglages/erreur_meteo.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tessaro::reglages {

namespace {

struct Cause {
  std::string_view code;
  std::array<std::string_view, 8> motifs;  // lower case, found anywhere in the text (empty: unused)
  std::string_view texte;
  std::string_view remede;
};

// Status codes are matched as whole numbers after "HTTP" or "statut", so a size or a time that holds
// the digits does not count.
constexpr std::string_view STATUTS_SATURES[] = {"429", "503", "529", "500", "502", "504"};

const Cause CAUSES[] = {
    {"delai", {"délai", "timeout", "deadline", "client.timeout", "timed out"},
     "Le serveur de la source météo est très lent (délai dépassé).",
     "Réessayez plus tard ou prenez l'autre source."},
    {"sature", {"occupé", "busy", "too many requests"},
     "Le serveur de la source météo est saturé.",
     "Réessayez dans 2 à 5 minutes."},
    {"tls", {"x509", "certificate", "certificat", "tls", "ssl"},
     "La connexion sécurisée est refusée.",
     "Vérifiez la date et l'heure de l'ordinateur et autorisez Tessaro 3D Solar dans l'antivirus."},
    {"parefeu", {"refused", "refusé", "dial", "no such host", "connectex", "failed to fetch", "networkerror",
                 "adresse refusée"},
     "Un pare-feu ou un antivirus bloque le programme.",
     "Autorisez Tessaro 3D Solar dans le pare-feu et l'antivirus, puis réessayez."},
};

// ASCII lower case (the accented motifs are matched as written, in lower case).
std::string minuscules(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(),
                 [](unsigned char c) { return c < 128 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
  return r;
}

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// A saturation status: "http 503", "statut 503", "status 503", "code 503" or "503 service…" as a whole number.
bool statutSature(const std::string& t) {
  for (std::string_view code : STATUTS_SATURES) {
    for (std::size_t i = t.find(code); i != std::string::npos; i = t.find(code, i + 1)) {
      const bool seul = (i == 0 || !chiffre(t[i - 1])) && (i + 3 >= t.size() || !chiffre(t[i + 3]));
      if (!seul) continue;
      const std::string avant = t.substr(i >= 8 ? i - 8 : 0, i >= 8 ? 8 : i);
      if (avant.find("http") != std::string::npos || avant.find("stat") != std::string::npos ||
          avant.find("code") != std::string::npos || i == 0)
        return true;
    }
  }
  return false;
}

bool trouve(const std::string& t, const Cause& c) {
  for (std::string_view m : c.motifs)
    if (!m.empty() && t.find(m) != std::string::npos) return true;
  return c.code == "sature" && statutSature(t);
}

}  // namespace

Json erreurMeteo(std::string_view erreur) {
  const std::string t = minuscules(erreur);
  Json causes = Json::array();
  for (const Cause& c : CAUSES)
    if (trouve(t, c)) causes.push_back({{"cause", c.code}, {"texte", c.texte}, {"remede", c.remede}});
  if (causes.empty()) {
    causes.push_back({{"cause", "inconnue"},
                      {"texte", "Cause non reconnue."},
                      {"remede", "Envoyez une capture d'écran de ce message au support de VELDORA GROUP."}});
  }
  return causes;
}

}  // namespace tessaro::reglages
