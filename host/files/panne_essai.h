// Test helper: makes one system call of the safe writes fail, as a full or failing disk would.
#pragma once

#include <cerrno>

#include "files/ecriture.h"

namespace tessaro::fichiers::essai {

enum class Appel { Ecriture, Synchronisation, Renommage, Lien };

inline const char* nomAppel(Appel a) {
    switch (a) {
        case Appel::Ecriture: return "write";
        case Appel::Synchronisation: return "fsync";
        case Appel::Renommage: return "rename";
        default: return "linkat";
    }
}

// While it lives, the `rang`-th call (1 = the first) of `appel` fails with `code`; the others run as usual.
class PanneInjectee {
public:
    PanneInjectee(Appel appel, int rang, int code) : sauve_(appelsEcriture()) {
        etat() = {appel, rang, code, 0, false};
        AppelsEcriture& a = appelsEcriture();
        a.write = [](int fd, const void* o, size_t n) -> ssize_t {
            return panne(Appel::Ecriture) ? -1 : etat().sauve.write(fd, o, n);
        };
        a.fsync = [](int fd) { return panne(Appel::Synchronisation) ? -1 : etat().sauve.fsync(fd); };
        a.rename = [](const char* de, const char* vers) {
            return panne(Appel::Renommage) ? -1 : etat().sauve.rename(de, vers);
        };
        a.linkat = [](int dd, const char* de, int dv, const char* vers, int o) {
            return panne(Appel::Lien) ? -1 : etat().sauve.linkat(dd, de, dv, vers, o);
        };
        etat().sauve = sauve_;
    }
    ~PanneInjectee() { appelsEcriture() = sauve_; }
    PanneInjectee(const PanneInjectee&) = delete;
    PanneInjectee& operator=(const PanneInjectee&) = delete;

    // True once the chosen call has failed.
    bool survenue() const { return etat().survenue; }

private:
    struct Etat {
        Appel appel;
        int rang;
        int code;
        int vus;
        bool survenue;
        AppelsEcriture sauve{};
    };
    static Etat& etat() {
        static Etat e{};
        return e;
    }
    static bool panne(Appel appel) {
        Etat& e = etat();
        if (appel != e.appel || ++e.vus != e.rang) return false;
        e.survenue = true;
        errno = e.code;
        return true;
    }
    AppelsEcriture sauve_;
};

}  // namespace tessaro::fichiers::essai
