#include "files/memorises.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "files/fichiers.h"

namespace tessaro::fichiers {

namespace {

std::vector<std::string> lireListe(serveur::MagasinReglages& magasin) {
    const auto json = nlohmann::json::parse(magasin.lire(CLE_MEMORISES), nullptr, false);
    std::vector<std::string> liste;
    if (!json.is_array()) return liste;
    for (const auto& e : json)
        if (e.is_string()) liste.push_back(e.get<std::string>());
    return liste;
}

}  // namespace

void FichiersMemorises::memoriser(const std::string& chemin) {
    if (!cheminAcceptable(chemin)) return;
    const std::string resolu = cheminResolu(chemin);
    if (resolu.empty()) return;
    std::lock_guard garde(verrou_);
    std::vector<std::string> liste = lireListe(magasin_);
    if (!liste.empty() && liste.front() == resolu) return;
    liste.erase(std::remove(liste.begin(), liste.end(), resolu), liste.end());
    liste.insert(liste.begin(), resolu);
    if (liste.size() > maximum_) liste.resize(maximum_);
    magasin_.ecrire(CLE_MEMORISES, nlohmann::json(liste).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool FichiersMemorises::contient(const std::string& chemin) const {
    if (!cheminAcceptable(chemin)) return false;
    const std::string resolu = cheminResolu(chemin);
    if (resolu.empty()) return false;
    std::lock_guard garde(verrou_);
    const std::vector<std::string> liste = lireListe(magasin_);
    return std::find(liste.begin(), liste.end(), resolu) != liste.end();
}

std::vector<std::string> FichiersMemorises::liste() const {
    std::lock_guard garde(verrou_);
    return lireListe(magasin_);
}

}  // namespace tessaro::fichiers
