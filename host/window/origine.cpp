#include "window/origine.h"

#include <algorithm>
#include <cctype>

namespace tessaro::vue {

namespace {

std::string minuscules(std::string_view texte) {
    std::string s(texte);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool commencePar(std::string_view texte, std::string_view debut) {
    return texte.size() >= debut.size() && minuscules(texte.substr(0, debut.size())) == debut;
}

}  // namespace

std::string origine(std::string_view url) {
    const auto separateur = url.find("://");
    if (separateur == std::string_view::npos || separateur == 0) return {};
    const std::string schema = minuscules(url.substr(0, separateur));
    if (schema != "http" && schema != "https") return {};
    std::string_view reste = url.substr(separateur + 3);
    reste = reste.substr(0, reste.find_first_of("/?#"));
    if (const auto arobase = reste.rfind('@'); arobase != std::string_view::npos) reste = reste.substr(arobase + 1);
    if (reste.empty()) return {};
    std::string hote = minuscules(reste);
    const std::string portDefaut = schema == "http" ? ":80" : ":443";
    if (hote.size() > portDefaut.size() && hote.ends_with(portDefaut)) hote.resize(hote.size() - portDefaut.size());
    return schema + "://" + hote;
}

bool origineAutorisee(std::string_view url, const std::vector<std::string>& origines) {
    const std::string o = origine(url);
    return !o.empty() && std::find(origines.begin(), origines.end(), o) != origines.end();
}

bool documentSansSite(std::string_view url) {
    return commencePar(url, "about:") || commencePar(url, "data:") || commencePar(url, "blob:");
}

bool remplacementRefuse(std::string_view url, bool chargementHote) { return documentSansSite(url) && !chargementHote; }

}  // namespace tessaro::vue
