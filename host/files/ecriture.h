// Safe file writes: the bytes go to a file of their own in the target's folder, are flushed to the disk,
// and that file is renamed over the target; the folder is then flushed so that the rename survives a power
// cut. The target is never deleted first, so a failure at any step leaves it as it was.
// The new file has no name while it is written (O_TMPFILE): a program killed in the middle leaves nothing
// behind. It is named "<target>.<6 hex>.tmp" only for the instant between its link and its rename (or for
// the whole write on file systems without unnamed files); such a leftover of a killed program is removed
// by the next write of the same target.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::fichiers {

// Why a write failed, as the routes report it.
enum class EchecEcriture {
    Aucun,
    Refuse,      // the folder cannot be written (permissions, read-only, missing part of the path)
    Impossible,  // any other failure (disk full, input/output error)
};

// One write in progress. Bytes are appended with ecrire(); valider() puts them in place of the
// target; a write that is neither validated nor successful is removed when the object ends.
class EcritureSure {
public:
    // With a mode, the written file gets exactly that mode; without, it keeps the mode of the file it
    // replaces (a new file: 0666 less the umask).
    explicit EcritureSure(std::string cible, std::optional<unsigned> mode = std::nullopt);
    ~EcritureSure();
    EcritureSure(const EcritureSure&) = delete;
    EcritureSure& operator=(const EcritureSure&) = delete;

    // Creates the temporary sibling (the folder must exist). False on failure (see echec()).
    bool ouvrir();
    bool ecrire(std::string_view octets);
    // Flushes, then renames over the target. With sansEcraser, never replaces an existing file:
    // the first free name of "nom.ext", "nom (2).ext", "nom (3).ext"… is taken instead.
    bool valider(bool sansEcraser = false);

    // The path finally written (the target, or the free name taken).
    const std::string& chemin() const { return cible_; }
    EchecEcriture echec() const { return echec_; }
    // The system's text of the failure.
    const std::string& raison() const { return raison_; }

private:
    bool echouer(int code);
    bool nommer();
    bool renommer(bool sansEcraser);
    bool lierSansEcraser();
    bool prendreNomLibre(const std::function<int(const std::string&)>& placer);
    void abandonner();

    std::string cible_;
    std::optional<unsigned> mode_;
    std::string temporaire_;  // the file's name while it has one
    int fd_ = -1;
    bool anonyme_ = false;    // written as an unnamed file
    bool place_ = false;
    EchecEcriture echec_ = EchecEcriture::Aucun;
    std::string raison_;
};

// The whole write in one call; same failures as EcritureSure.
EchecEcriture ecrireSur(const std::string& cible, std::string_view octets, std::string* raison = nullptr,
                        std::optional<unsigned> mode = std::nullopt);

// The French text of a system error number, as the page shows it ("disque plein"…).
std::string texteErreurSysteme(int code);

// The system calls of a write, replaceable by tests to make any one of them fail.
struct AppelsEcriture {
    ssize_t (*write)(int fd, const void* octets, size_t taille);
    int (*fsync)(int fd);
    int (*rename)(const char* de, const char* vers);
    int (*linkat)(int dossierDe, const char* de, int dossierVers, const char* vers, int options);
};
// The calls in use (the system's own unless a test replaced them).
AppelsEcriture& appelsEcriture();

// "dossier/nom (n).ext" for n ≥ 2, the name as it is for n = 1.
std::string nomNumerote(const std::string& chemin, int n);

}  // namespace tessaro::fichiers

namespace tessaro {

// The whole write of a small file of the program (settings, records) with the given mode. False on failure
// (the old file is then left as it was).
bool ecrireFichierSur(const std::string& chemin, std::string_view contenu, unsigned mode = 0600);

}  // namespace tessaro
