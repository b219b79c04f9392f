// The start screen, kept as an HTML template beside this file and carried in the program.
#include <cctype>
#include <string>

#include "app/produit.h"
#include "commun/codage.h"
#include "files/ecriture.h"
#include "platform/systeme.h"
#include "window/fenetre.h"

__asm__(".pushsection .rodata\n"
        ".balign 16\n"
        "tessaro_ecran_debut:\n"
        ".incbin \"" TESSARO_ECRAN_HTML "\"\n"
        "tessaro_ecran_fin:\n"
        ".popsection\n");

extern "C" {
extern const char tessaro_ecran_debut[], tessaro_ecran_fin[];
}

namespace tessaro::fenetre {

namespace {

std::string_view modele() {
    return {tessaro_ecran_debut, static_cast<std::size_t>(tessaro_ecran_fin - tessaro_ecran_debut)};
}

std::string echapperHtml(std::string_view texte) {
    std::string sortie;
    for (char c : texte) {
        switch (c) {
            case '&': sortie += "&amp;"; break;
            case '<': sortie += "&lt;"; break;
            case '>': sortie += "&gt;"; break;
            case '"': sortie += "&quot;"; break;
            case '\'': sortie += "&#39;"; break;
            default: sortie += c;
        }
    }
    return sortie;
}

// A file path as the path of a file URL: bytes other than unreserved characters and "/" are
// percent-encoded (the local data folder's name holds spaces).
std::string cheminUrl(std::string_view chemin) {
    static constexpr char HEXA[] = "0123456789ABCDEF";
    std::string sortie;
    for (unsigned char c : chemin) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            sortie += static_cast<char>(c);
        } else {
            sortie += '%';
            sortie += HEXA[c >> 4];
            sortie += HEXA[c & 15];
        }
    }
    return sortie;
}

void remplacerTout(std::string& texte, std::string_view marque, const std::string& valeur) {
    for (auto i = texte.find(marque); i != std::string::npos; i = texte.find(marque, i + valeur.size()))
        texte.replace(i, marque.size(), valeur);
}

}  // namespace

std::string ecranDemarrage(std::uint16_t port, std::string_view titre, std::string_view icone) {
    std::string html(modele());
    remplacerTout(html, "{{TITRE}}", echapperHtml(titre.empty() ? TITRE : titre));
    remplacerTout(html, "{{ICONE}}", "data:image/png;base64," + encoderBase64(icone));
    remplacerTout(html, "{{ADRESSE}}", "http://127.0.0.1:" + std::to_string(port) + "/");
    return html;
}

std::string fichierDemarrage(std::uint16_t port, std::string_view titre, std::string_view icone) {
    const std::string dossier = systeme::dossierLocal();
    const std::string chemin = dossier + "/demarrage-" + std::to_string(port) + ".html";
    if (!systeme::creerDossier(dossier) || !ecrireFichierSur(chemin, ecranDemarrage(port, titre, icone))) return {};
    return "file://" + cheminUrl(chemin);
}

}  // namespace tessaro::fenetre
