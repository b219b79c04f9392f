#include "files/ecriture.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "commun/codage.h"
#include "files/fichiers.h"

namespace tessaro::fichiers {

namespace {

// Longest part of the target's name kept in the temporary name, so that it stays within the
// system's 255-byte limit with its suffix.
constexpr std::size_t BASE_TEMPORAIRE_MAX = 200;
// Free names tried by a write that must not replace an existing file.
constexpr int NUMEROS_MAX = 10'000;

int renommerSysteme(const char* de, const char* vers) { return std::rename(de, vers); }

AppelsEcriture appels{::write, ::fsync, renommerSysteme, ::linkat};

// The temporary names this program's writes hold now: the removal of leftovers spares them.
std::mutex verrouTemporaires;
std::set<std::string> temporairesEnCours;

void retenir(const std::string& temporaire) {
    std::lock_guard verrou(verrouTemporaires);
    temporairesEnCours.insert(temporaire);
}

void oublier(const std::string& temporaire) {
    std::lock_guard verrou(verrouTemporaires);
    temporairesEnCours.erase(temporaire);
}

// The temporary names of a target: "<name>.", 12 hex digits, ".tmp", beside it.
constexpr std::size_t OCTETS_ALEATOIRES = 6;
constexpr std::string_view SUFFIXE_TEMPORAIRE = ".tmp";

std::string dossierAvecBarre(const std::string& cible) { return cible.substr(0, cible.size() - nomDeBase(cible).size()); }

std::string debutTemporaire(const std::string& cible) { return nomDeBase(cible).substr(0, BASE_TEMPORAIRE_MAX) + "."; }

std::string temporairePour(const std::string& cible) {
    return dossierAvecBarre(cible) + debutTemporaire(cible) + hexaAleatoire(OCTETS_ALEATOIRES) +
           std::string(SUFFIXE_TEMPORAIRE);
}

bool estTemporaire(std::string_view nom, std::string_view debut) {
    if (nom.size() != debut.size() + 2 * OCTETS_ALEATOIRES + SUFFIXE_TEMPORAIRE.size()) return false;
    if (nom.substr(0, debut.size()) != debut || nom.substr(nom.size() - SUFFIXE_TEMPORAIRE.size()) != SUFFIXE_TEMPORAIRE)
        return false;
    for (char c : nom.substr(debut.size(), 2 * OCTETS_ALEATOIRES))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Removes the temporary files of the target that a program killed in the middle of a write left behind;
// those of this program's writes in progress are spared.
void retirerRestes(const std::string& cible) {
    const std::string dossier = dossierAvecBarre(cible);
    const std::string debut = debutTemporaire(cible);
    DIR* d = ::opendir(dossier.empty() ? "." : dossier.c_str());
    if (!d) return;
    std::lock_guard verrou(verrouTemporaires);
    while (const dirent* e = ::readdir(d)) {
        if (!estTemporaire(e->d_name, debut)) continue;
        const std::string chemin = dossier + e->d_name;
        if (!temporairesEnCours.count(chemin)) ::unlink(chemin.c_str());
    }
    ::closedir(d);
}

// Flushes the folder's entry list, so that the rename itself survives a power cut. The target already
// holds the new bytes when this runs; a failure here is not a failed write.
void synchroniserDossier(const std::string& chemin) {
    const std::string dossier = dossierDe(chemin);
    int fd = ::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    appels.fsync(fd);
    ::close(fd);
}

// Moves the file to the new name only if no entry has it. Some file systems do not offer the
// atomic no-replace rename; a hard link, which fails on an existing name too, stands in there.
int renommerSansEcraser(const std::string& de, const std::string& vers) {
    if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, vers.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(de.c_str(), vers.c_str()) != 0) return errno;
    ::unlink(de.c_str());
    return 0;
}

// Gives the unnamed file `fd` the name `nom`; fails with EEXIST when the name is taken.
int lier(int fd, const std::string& nom) {
    const std::string source = "/proc/self/fd/" + std::to_string(fd);
    return appels.linkat(AT_FDCWD, source.c_str(), AT_FDCWD, nom.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// O_TMPFILE is refused by file systems without unnamed files, with one of these.
bool sansFichiersAnonymes(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

}  // namespace

AppelsEcriture& appelsEcriture() { return appels; }

std::string texteErreurSysteme(int code) {
    switch (code) {
        case ENOSPC: return "disque plein";
        case EDQUOT: return "quota du disque dépassé";
        case EIO: return "erreur d'entrée-sortie du disque";
        case EACCES:
        case EPERM: return "accès refusé";
        case EROFS: return "disque en lecture seule";
        case ENOENT: return "dossier introuvable";
        case ENOTDIR: return "un élément du chemin n'est pas un dossier";
        case EISDIR: return "le chemin désigne un dossier";
        case ENAMETOOLONG: return "nom de fichier trop long";
        case EEXIST: return "le fichier existe déjà";
        case EMFILE:
        case ENFILE: return "trop de fichiers ouverts";
        case EFBIG: return "fichier trop gros";
        case EBUSY:
        case ETXTBSY: return "fichier occupé";
        default: return "erreur système " + std::to_string(code);
    }
}

std::string nomNumerote(const std::string& chemin, int n) {
    if (n <= 1) return chemin;
    const std::size_t barre = chemin.find_last_of('/');
    const std::size_t debutNom = barre == std::string::npos ? 0 : barre + 1;
    std::size_t point = chemin.find_last_of('.');
    if (point == std::string::npos || point <= debutNom) point = chemin.size();
    return chemin.substr(0, point) + " (" + std::to_string(n) + ")" + chemin.substr(point);
}

EcritureSure::EcritureSure(std::string cible, std::optional<unsigned> mode) : cible_(std::move(cible)), mode_(mode) {}

EcritureSure::~EcritureSure() { abandonner(); }

bool EcritureSure::echouer(int code) {
    const bool refus = code == EACCES || code == EPERM || code == EROFS || code == ENOENT || code == ENOTDIR;
    echec_ = refus ? EchecEcriture::Refuse : EchecEcriture::Impossible;
    raison_ = texteErreurSysteme(code);
    abandonner();
    return false;
}

bool EcritureSure::ouvrir() {
    retirerRestes(cible_);
    const std::string dossier = dossierDe(cible_);
    fd_ = ::open(dossier.empty() ? "." : dossier.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    anonyme_ = fd_ >= 0;
    if (fd_ < 0 && sansFichiersAnonymes(errno)) {
        temporaire_ = temporairePour(cible_);
        retenir(temporaire_);
        fd_ = ::open(temporaire_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd_ < 0) return echouer(errno);
    // A replaced file keeps its permissions, unless the caller chose them.
    struct stat actuel {};
    if (mode_) ::fchmod(fd_, *mode_);
    else if (::stat(cible_.c_str(), &actuel) == 0 && S_ISREG(actuel.st_mode)) ::fchmod(fd_, actuel.st_mode & 07777);
    return true;
}

bool EcritureSure::ecrire(std::string_view octets) {
    if (fd_ < 0) return false;
    while (!octets.empty()) {
        const ssize_t n = appels.write(fd_, octets.data(), octets.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return echouer(errno);
        }
        octets.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool EcritureSure::valider(bool sansEcraser) {
    if (fd_ < 0) return false;
    if (appels.fsync(fd_) != 0) return echouer(errno);
    if (anonyme_ && sansEcraser) {
        if (!lierSansEcraser()) return false;
    } else if (anonyme_ && !nommer()) {
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return echouer(errno);
    if (!place_ && !renommer(sansEcraser)) return false;
    place_ = true;
    synchroniserDossier(cible_);
    return true;
}

// The unnamed file linked under a temporary name of its own, to be renamed over the target.
bool EcritureSure::nommer() {
    for (;;) {
        temporaire_ = temporairePour(cible_);
        retenir(temporaire_);
        const int code = lier(fd_, temporaire_);
        if (code == 0) return true;
        oublier(temporaire_);
        temporaire_.clear();
        if (code != EEXIST) return echouer(code);
    }
}

// The unnamed file linked straight under the first free name: a link never replaces an entry.
bool EcritureSure::lierSansEcraser() {
    if (!prendreNomLibre([this](const std::string& nom) { return lier(fd_, nom); })) return false;
    place_ = true;
    return true;
}

// The first free numbered name taken by `placer` (a link or a rename that never replaces an entry).
bool EcritureSure::prendreNomLibre(const std::function<int(const std::string&)>& placer) {
    for (int n = 1; n <= NUMEROS_MAX; ++n) {
        const std::string candidat = nomNumerote(cible_, n);
        const int code = placer(candidat);
        if (code == 0) {
            cible_ = candidat;
            return true;
        }
        if (code != EEXIST) {
            echouer(code);
            echec_ = EchecEcriture::Refuse;
            return false;
        }
    }
    return echouer(EEXIST);
}

bool EcritureSure::renommer(bool sansEcraser) {
    const bool place = sansEcraser
        ? prendreNomLibre([this](const std::string& nom) { return renommerSansEcraser(temporaire_, nom); })
        : appels.rename(temporaire_.c_str(), cible_.c_str()) == 0;
    if (!place) {
        if (!sansEcraser) {
            echouer(errno);
            echec_ = EchecEcriture::Refuse;
        }
        return false;
    }
    oublier(temporaire_);
    temporaire_.clear();
    return true;
}

void EcritureSure::abandonner() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporaire_.empty()) {
        if (!place_) ::unlink(temporaire_.c_str());
        oublier(temporaire_);
    }
    temporaire_.clear();
}

EchecEcriture ecrireSur(const std::string& cible, std::string_view octets, std::string* raison,
                        std::optional<unsigned> mode) {
    EcritureSure e(cible, mode);
    const bool ok = e.ouvrir() && e.ecrire(octets) && e.valider();
    if (raison) *raison = e.raison();
    return ok ? EchecEcriture::Aucun : e.echec();
}

}  // namespace tessaro::fichiers

namespace tessaro {

bool ecrireFichierSur(const std::string& chemin, std::string_view contenu, unsigned mode) {
    return fichiers::ecrireSur(chemin, contenu, nullptr, mode) == fichiers::EchecEcriture::Aucun;
}

}  // namespace tessaro
