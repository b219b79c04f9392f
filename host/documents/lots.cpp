#include "documents/lots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "documents/fusion_pdf.h"
#include "documents/zip.h"
#include "commun/codage.h"
#include "files/ecriture.h"
#include "instance/journal.h"
#include "platform/systeme.h"
#include "server/corps.h"
#include "server/ecrivains.h"

namespace tessaro::documents {

namespace fs = std::filesystem;
using nlohmann::json;
using serveur::Reponse;
using serveur::Requete;

namespace {

constexpr std::size_t LIMITE_FICHIER = 2048 * serveur::MIO;
constexpr std::size_t LIMITE_ZIPPER = 64 * serveur::KIO;
constexpr std::size_t LIMITE_PDF = 4 * serveur::MIO;
constexpr auto TRENTE_JOURS = std::chrono::seconds(2'592'000);
constexpr const char* MARQUE_FIN = ".termine";
constexpr std::size_t TAMPON_ECRITURE = 256 * serveur::KIO;

bool finitPar(const std::string& texte, std::string_view fin) {
    if (texte.size() < fin.size()) return false;
    for (std::size_t i = 0; i < fin.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(texte[texte.size() - fin.size() + i])) != fin[i]) return false;
    return true;
}

std::string texteErreur(const std::string& chemin, int numero) { return chemin + " : " + std::strerror(numero); }

// Seconds with one decimal, whatever the process's locale.
std::string secondes(std::chrono::steady_clock::time_point debut) {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    char texte[32];
    auto [fin, ec] = std::to_chars(texte, texte + sizeof texte, s, std::chars_format::fixed, 1);
    return std::string(texte, fin);
}

struct Fichier {
    std::string relatif;   // with "/"
    std::string chemin;
    std::uintmax_t taille;
};

// Every regular file below the folder, in lexical order of the relative names.
std::vector<Fichier> fichiersDe(const std::string& dossier, std::error_code& ec) {
    std::vector<Fichier> liste;
    ec.clear();
    if (!fs::is_directory(dossier)) return liste;
    for (auto it = fs::recursive_directory_iterator(dossier, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        liste.push_back({fs::relative(it->path(), dossier, e2).generic_string(), it->path().string(),
                         it->file_size(e2)});
    }
    std::sort(liste.begin(), liste.end(), [](const Fichier& a, const Fichier& b) { return a.relatif < b.relatif; });
    return liste;
}

bool estTemporaire(const std::string& nom) { return nom.size() >= 4 && nom.compare(nom.size() - 4, 4, ".tmp") == 0; }

// Streams the body into the file's ".tmp" sibling, then renames it over the file. The number of
// bytes written, or -1 with the error text (the ".tmp" file is then gone, the old file kept).
long long ecrireFichierLot(const std::string& chemin, serveur::LecteurCorps& corps, std::string& erreur) {
    std::error_code ec;
    fs::create_directories(fs::path(chemin).parent_path(), ec);
    if (ec) {
        erreur = fs::path(chemin).parent_path().string() + " : " + ec.message();
        return -1;
    }
    const std::string temporaire = chemin + ".tmp";
    int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        erreur = texteErreur(temporaire, errno);
        return -1;
    }
    std::unique_ptr<char[]> tampon(new char[TAMPON_ECRITURE]);
    long long total = 0;
    for (long n; erreur.empty() && (n = corps.lire(tampon.get(), TAMPON_ECRITURE)) != 0;) {
        if (n < 0) {
            erreur = "fichier reçu incomplet ou trop gros";
            break;
        }
        for (long ecrit = 0; ecrit < n;) {
            ssize_t k = ::write(fd, tampon.get() + ecrit, static_cast<std::size_t>(n - ecrit));
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) {
                erreur = texteErreur(temporaire, k < 0 ? errno : EIO);
                break;
            }
            ecrit += k;
        }
        total += n;
    }
    if (::close(fd) != 0 && erreur.empty()) erreur = texteErreur(temporaire, errno);
    if (erreur.empty()) {
        ::unlink(chemin.c_str());
        if (std::rename(temporaire.c_str(), chemin.c_str()) != 0) erreur = texteErreur(chemin, errno);
    }
    if (!erreur.empty()) {
        ::unlink(temporaire.c_str());
        return -1;
    }
    return total;
}

// The path the user chose in a save dialog (or a file the program read or wrote).
bool fichierAutorise(const ContexteLots& c, const std::string& chemin) { return c.fichiers.contient(chemin); }

// Marks a batch as in use for the duration of one request.
class Usage {
public:
    Usage(LotsEnCours& l, std::string lot) : l_(l), lot_(std::move(lot)) { l_.debut(lot_); }
    ~Usage() { l_.fin(lot_); }
    Usage(const Usage&) = delete;
    Usage& operator=(const Usage&) = delete;

private:
    LotsEnCours& l_;
    std::string lot_;
};

void erreur(Reponse& r, const std::string& texte) { serveur::envoyerJSON(r, {{"erreur", texte}}); }

// Removes the other finished batches, except those still in use.
void oublierLotsTermines(ContexteLots& c, const std::string& garde) {
    std::error_code ec;
    const auto maintenant = std::chrono::steady_clock::now();
    for (auto it = fs::directory_iterator(c.creation, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        std::error_code e2;
        if (nom == garde || !fs::exists(it->path() / MARQUE_FIN, e2) || c.enCours.utilise(nom, maintenant)) continue;
        fs::remove_all(it->path(), e2);
    }
}

void routeEcrire(Requete const& q, serveur::LecteurCorps& corps, Reponse& r, ContexteLots& c) {
    std::string dossier, chemin;
    const std::string lot = q.parametre("lot");
    if (!dossierLot(c.creation, lot, dossier)) return erreur(r, "lot invalide");
    if (!cheminDansLot(dossier, q.parametre("nom"), chemin)) return erreur(r, "nom de fichier invalide");
    Usage usage(c.enCours, lot);
    std::string texte;
    const long long taille = ecrireFichierLot(chemin, corps, texte);
    if (taille < 0) return erreur(r, texte);
    // New content: the batch is no longer finished.
    ::unlink((dossier + "/" + MARQUE_FIN).c_str());
    serveur::envoyerJSON(r, {{"taille", taille}});
}

void routeEtat(Requete const& q, Reponse& r, ContexteLots& c, bool liste) {
    std::string dossier;
    const std::string lot = q.parametre("lot");
    if (!dossierLot(c.creation, lot, dossier)) return erreur(r, "lot invalide");
    Usage usage(c.enCours, lot);
    std::error_code ec;
    const std::vector<Fichier> tous = fichiersDe(dossier, ec);
    if (liste) {
        json fichiers = json::array();
        for (const Fichier& f : tous) fichiers.push_back({{"nom", f.relatif}, {"taille", f.taille}});
        return serveur::envoyerJSON(r, {{"fichiers", fichiers}});
    }
    const auto n = std::count_if(tous.begin(), tous.end(), [](const Fichier& f) { return !estTemporaire(f.relatif); });
    serveur::envoyerJSON(r, {{"fichiers", n}});
}

void routeZipper(Requete const& q, Reponse& r, ContexteLots& c) {
    const auto debut = std::chrono::steady_clock::now();
    serveur::CorpsJSON corps(q.corps);
    const std::string lot = corps.texte("lot");
    const std::string zip = corps.texte("chemin");
    std::string dossier;
    if (!dossierLot(c.creation, lot, dossier) || !finitPar(zip, ".zip") || !fichierAutorise(c, zip))
        return erreur(r, "chemin non autorisé");
    Usage usage(c.enCours, lot);
    const ResultatZip z = zipperDossier(dossier, zip);
    if (!z.erreur.empty()) return erreur(r, z.erreur);
    ecrireFichierSur(dossier + "/" + MARQUE_FIN, zip, 0644);
    oublierLotsTermines(c, lot);
    journal::journal("Création : " + std::to_string(z.fichiers) + " fichiers compressés en " + secondes(debut) + " s");
    serveur::envoyerJSON(r, {{"chemin", zip}, {"fichiers", z.fichiers}});
}

// The merge target: inside the batch ("dansLot") or a file the user chose; empty when refused.
std::string ciblePDF(const serveur::CorpsJSON& corps, const std::string& dossier, const ContexteLots& c, bool& dedans) {
    const std::string dansLot = corps.texte("dansLot");
    std::string cible;
    dedans = !dansLot.empty();
    if (dedans) {
        if (!cheminDansLot(dossier, dansLot, cible) || !finitPar(cible, ".pdf")) return {};
        std::error_code ec;
        fs::create_directories(fs::path(cible).parent_path(), ec);
        return cible;
    }
    const std::string chemin = corps.texte("chemin");
    if (!finitPar(chemin, ".pdf")) return {};
    if (fichierAutorise(c, chemin)) return fs::path(chemin).lexically_normal().string();
    // The allowed folders refuse ".." components themselves ("v1..2.pdf" is a plain name).
    if (c.dossiers.contient(chemin)) return chemin;
    return {};
}

void routePDF(Requete const& q, Reponse& r, ContexteLots& c) {
    const auto debut = std::chrono::steady_clock::now();
    serveur::CorpsJSON corps(q.corps);
    const std::string lot = corps.texte("lot");
    std::string dossier;
    if (!dossierLot(c.creation, lot, dossier)) return erreur(r, "lot invalide");
    bool dedans = false;
    const std::string cible = ciblePDF(corps, dossier, c, dedans);
    if (cible.empty()) return erreur(r, "chemin non autorisé");
    Usage usage(c.enCours, lot);
    std::vector<EntreePDF> entrees;
    const json liste = corps.valeur("fichiers");
    for (const json& f : liste.is_array() ? liste : json::array()) {
        serveur::CorpsJSON champ(f.is_object() ? f.dump() : "");
        std::string chemin;
        if (cheminDansLot(dossier, champ.texte("nom"), chemin) && finitPar(chemin, ".pdf"))
            entrees.push_back({chemin, champ.texte("titre"), champ.texte("groupe")});
    }
    const ResultatFusion f = fusionnerPDF(cible, entrees);
    if (!f.ok()) return erreur(r, f.erreur);
    journal::journal("PDF : " + std::to_string(entrees.size()) + " document(s) assemblés, " + std::to_string(f.pages) +
                     " pages, " + secondes(debut) + " s");
    if (corps.booleen("ouvrir") && !dedans) systeme::ouvrirLien(cible);
    std::error_code ec;
    serveur::envoyerJSON(r, {{"pages", f.pages}, {"taille", fs::file_size(cible, ec)}, {"documents", entrees.size()}});
}

}  // namespace

bool dossierLot(const std::string& creation, const std::string& nom, std::string& dossier) {
    if (nom.size() < 4 || nom.size() > 80) return false;
    for (char c : nom)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    dossier = creation + "/" + nom;
    return true;
}

bool cheminDansLot(const std::string& dossier, const std::string& nom, std::string& chemin) {
    std::string n = nom;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.empty() || n[0] == '/' || n.find(':') != std::string::npos || n.find('\0') != std::string::npos) return false;
    for (const auto& partie : fs::path(n))
        if (partie == "..") return false;
    const std::string joint = fs::path(dossier + "/" + n).lexically_normal().string();
    const std::string prefixe = fs::path(dossier).lexically_normal().string() + "/";
    if (joint.size() <= prefixe.size() || joint.compare(0, prefixe.size(), prefixe) != 0) return false;
    chemin = joint;
    return true;
}

ResultatZip zipperDossier(const std::string& dossier, const std::string& cheminZip) {
    const std::string temporaire = cheminZip + ".tmp";
    std::error_code ec;
    std::vector<Fichier> liste = fichiersDe(dossier, ec);
    EcrivainZip zip(temporaire);
    int n = 0;
    if (ec) zip.terminer();
    for (const Fichier& f : liste) {
        if (ec || !zip.erreur().empty()) break;
        if (estTemporaire(f.relatif) || f.relatif == MARQUE_FIN) continue;
        struct stat s {};
        ::stat(f.chemin.c_str(), &s);
        if (zip.ajouterFichier(f.relatif, f.chemin, compressionPour(f.relatif), s.st_mtime)) ++n;
    }
    const bool termine = zip.terminer();
    std::string erreur = ec ? dossier + " : " + ec.message() : zip.erreur();
    if (erreur.empty() && !termine) erreur = "écriture de l'archive impossible";
    if (erreur.empty() && n == 0) erreur = "aucun fichier à compresser";
    if (!erreur.empty()) {
        ::unlink(temporaire.c_str());
        return {0, erreur};
    }
    ::unlink(cheminZip.c_str());
    if (std::rename(temporaire.c_str(), cheminZip.c_str()) != 0) {
        erreur = texteErreur(cheminZip, errno);
        ::unlink(temporaire.c_str());
        return {0, erreur};
    }
    return {n, {}};
}

void nettoyerAnciens(const std::string& creation, std::chrono::system_clock::time_point maintenant) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(creation, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        struct stat s {};
        if (::lstat(it->path().c_str(), &s) != 0) continue;
        if (maintenant - std::chrono::system_clock::from_time_t(s.st_mtime) <= TRENTE_JOURS) continue;
        std::error_code e2;
        fs::remove_all(it->path(), e2);
    }
}

void nettoyerAuDemarrage(const std::string& creation) {
    std::thread([creation] { nettoyerAnciens(creation, std::chrono::system_clock::now()); }).detach();
}

void LotsEnCours::debut(const std::string& lot) {
    std::lock_guard verrou(mu_);
    Usage& u = lots_[lot];
    ++u.operations;
    u.dernier = std::chrono::steady_clock::now();
}

void LotsEnCours::fin(const std::string& lot) {
    std::lock_guard verrou(mu_);
    Usage& u = lots_[lot];
    --u.operations;
    u.dernier = std::chrono::steady_clock::now();
}

bool LotsEnCours::utilise(const std::string& lot, std::chrono::steady_clock::time_point maintenant) const {
    std::lock_guard verrou(mu_);
    auto it = lots_.find(lot);
    return it != lots_.end() && (it->second.operations > 0 || maintenant - it->second.dernier < RECENT);
}

void ajouterLots(serveur::TableRoutes& table, ContexteLots& c) {
    serveur::Route ecrire{"/api/lot-ecrire", nullptr, serveur::Acces::Garde, LIMITE_FICHIER};
    ecrire.gestionnaireFlux = [&c](const Requete& q, serveur::LecteurCorps& corps, Reponse& r) {
        routeEcrire(q, corps, r, c);
    };
    table.ajouter(std::move(ecrire));
    table.ajouter("/api/lot-etat", [&c](const Requete& q, Reponse& r) { routeEtat(q, r, c, false); });
    table.ajouter("/api/lot-liste", [&c](const Requete& q, Reponse& r) { routeEtat(q, r, c, true); });
    table.ajouter("/api/lot-zipper", [&c](const Requete& q, Reponse& r) { routeZipper(q, r, c); }, LIMITE_ZIPPER);
    table.ajouter("/api/lot-pdf", [&c](const Requete& q, Reponse& r) { routePDF(q, r, c); }, LIMITE_PDF);
    table.ajouter("/api/lot-supprimer", [&c](const Requete& q, Reponse& r) {
        std::string dossier;
        if (dossierLot(c.creation, q.parametre("lot"), dossier)) {
            std::error_code ec;
            fs::remove_all(dossier, ec);
        }
        serveur::envoyerJSON(r, true);
    });
}

}  // namespace tessaro::documents
