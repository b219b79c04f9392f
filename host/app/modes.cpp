#include "app/modes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

namespace tessaro {

namespace {

std::string minuscules(std::string texte) {
    std::transform(texte.begin(), texte.end(), texte.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texte;
}

bool nomApplication(const std::string& executable) {
    std::string nom = minuscules(executable.substr(executable.find_last_of('/') + 1));
    return nom == "tessaro-3d-solar" || nom == "tessaro-3d-solar.exe";
}

std::optional<Mode> option(const std::string& argument) {
    if (argument == "--maj") return Mode::Maj;
    if (argument == "--version") return Mode::Version;
    if (argument == "/uninstall" || argument == "--desinstaller") return Mode::Desinstaller;
    if (argument == "--installer") return Mode::Installer;
    if (argument == "--installer-admin") return Mode::InstallerAdmin;
    if (argument == "--desinstaller-admin") return Mode::DesinstallerAdmin;
    return std::nullopt;
}

}  // namespace

Demarrage analyserLigneDeCommande(const std::vector<std::string>& arguments) {
    Demarrage d;
    std::optional<Mode> choisi;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (auto m = option(a)) choisi = m;
        else if (a.rfind("--", 0) != 0) d.fichier = a;
    }
    if (choisi) d.mode = *choisi;
    else d.mode = !arguments.empty() && nomApplication(arguments[0]) ? Mode::Application : Mode::Installer;
    if (d.mode == Mode::InstallerAdmin) {
        if (arguments.size() < 3) d.finImmediate = true;
        else d.requeteAdmin = arguments.back();
    }
    return d;
}

std::string cheminArgument(const std::string& fichier) {
    if (fichier.empty()) return fichier;
    std::error_code ec;
    const std::filesystem::path absolu = std::filesystem::absolute(fichier, ec);
    if (ec) return fichier;
    const std::filesystem::path canonique = std::filesystem::weakly_canonical(absolu, ec);
    return ec ? absolu.lexically_normal().string() : canonique.lexically_normal().string();
}

}  // namespace tessaro
