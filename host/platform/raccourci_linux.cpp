// Shortcuts as desktop entries, and the kind of drive a path lies on.
#include <sys/statfs.h>

#include <linux/magic.h>

#include "commun/codage.h"
#include "files/ecriture.h"
#include "platform/systeme.h"

namespace tessaro::systeme {

namespace {

// Reserved characters of the Exec key: an argument holding one is quoted, with ", `, $ and \ escaped.
std::string argumentExec(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`%=") == std::string::npos) return argument;
    std::string quote = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quote += '\\';
        quote += c;
    }
    return quote + "\"";
}

// Values of a desktop entry are one line; backslashes and line breaks are written as escapes.
std::string valeurEntree(const std::string& texte) {
    std::string sortie;
    for (char c : texte) {
        if (c == '\\') sortie += "\\\\";
        else if (c == '\n') sortie += "\\n";
        else if (c == '\r') sortie += "\\r";
        else sortie += c;
    }
    return sortie;
}

std::string nomDuLien(const std::string& lien) {
    std::string nom = lien.substr(lien.find_last_of('/') + 1);
    const std::string ext = ".desktop";
    if (nom.size() > ext.size() && nom.compare(nom.size() - ext.size(), ext.size(), ext) == 0)
        nom.resize(nom.size() - ext.size());
    return nom;
}

}  // namespace

std::string ligneExec(const std::string& cible, const std::vector<std::string>& arguments) {
    std::string ligne = argumentExec(cible);
    for (const auto& a : arguments) {
        // In the Exec key a literal % is written %% (the escape of field codes), after quoting.
        std::string echappe;
        for (char c : argumentExec(a)) echappe += c == '%' ? std::string("%%") : std::string(1, c);
        ligne += " " + echappe;
    }
    return ligne;
}

bool raccourci(const std::string& lien, const std::string& cible, const std::vector<std::string>& arguments,
               const std::string& dossierTravail, const std::string& icone, const std::string& description) {
    std::string entree = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    entree += "Name=" + valeurEntree(nomDuLien(lien)) + "\n";
    entree += "Comment=" + valeurEntree(description) + "\n";
    entree += "Exec=" + valeurEntree(ligneExec(cible, arguments)) + "\n";
    if (!dossierTravail.empty()) entree += "Path=" + valeurEntree(dossierTravail) + "\n";
    if (!icone.empty()) entree += "Icon=" + valeurEntree(icone) + "\n";
    entree += "Terminal=false\nCategories=Engineering;Science;\n";
    return ecrireFichierSur(lien, entree, 0755);
}

TypeLecteur typeLecteur(const std::string& chemin) {
    struct statfs s {};
    if (chemin.empty() || ::statfs(chemin.c_str(), &s) != 0) return TypeLecteur::Inconnu;
    switch (static_cast<unsigned long>(s.f_type)) {
        case NFS_SUPER_MAGIC:
        case SMB_SUPER_MAGIC:
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
            return TypeLecteur::Distant;
        default:
            return TypeLecteur::Fixe;
    }
}

}  // namespace tessaro::systeme
