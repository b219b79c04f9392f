// The files the user opened, chose or saved through the program's dialogs, remembered in the
// settings store so that they stay writable after a restart. The list is kept resolved (symbolic
// links followed, "." and ".." removed), latest first, and bounded: the oldest entries go first.
// Its key is reserved to the host: the page can neither read nor write it through /api/get and
// /api/set.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/magasin.h"

namespace tessaro::fichiers {

// The settings store's key of the list (reserved to the host, see serveur::cleReservee).
inline constexpr const char* CLE_MEMORISES = "hote.fichiers";
inline constexpr std::size_t MEMORISES_MAX = 200;

class FichiersMemorises {
public:
    explicit FichiersMemorises(serveur::MagasinReglages& magasin, std::size_t maximum = MEMORISES_MAX)
        : magasin_(magasin), maximum_(maximum) {}

    // Puts the file first in the list (an absolute path without ".." only).
    void memoriser(const std::string& chemin);
    bool contient(const std::string& chemin) const;
    // The list as stored, latest first.
    std::vector<std::string> liste() const;

private:
    serveur::MagasinReglages& magasin_;
    std::size_t maximum_;
    mutable std::mutex verrou_;
};

}  // namespace tessaro::fichiers
