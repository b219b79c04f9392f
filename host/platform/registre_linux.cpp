// The program's own keys, in place of a system registry: one JSON file of keys, each holding named
// text values ({"Logiciel\\Tessaro 3D Solar": {"Version": "3.4.0"}}), written through a temporary file.
#include <mutex>
#include <nlohmann/json.hpp>

#include "commun/codage.h"
#include "files/ecriture.h"
#include "platform/systeme.h"

namespace tessaro::systeme {

namespace {

std::mutex verrouRegistre;

std::string fichierRegistre() { return dossierDonnees() + "/registre.json"; }

nlohmann::json chargerRegistre() {
    auto texte = lireFichier(fichierRegistre());
    auto json = texte ? nlohmann::json::parse(*texte, nullptr, false) : nlohmann::json();
    return json.is_object() ? json : nlohmann::json::object();
}

std::string enregistrerRegistre(const nlohmann::json& registre) {
    if (!creerDossier(dossierDonnees())) return "dossier " + dossierDonnees() + " impossible à créer";
    if (!ecrireFichierSur(fichierRegistre(), registre.dump(1), 0600)) return "écriture de " + fichierRegistre() + " impossible";
    return {};
}

}  // namespace

std::string regLire(const std::string& cle, const std::string& valeur) {
    std::lock_guard garde(verrouRegistre);
    const nlohmann::json registre = chargerRegistre();
    auto k = registre.find(cle);
    if (k == registre.end() || !k->is_object()) return {};
    auto v = k->find(valeur);
    return v != k->end() && v->is_string() ? v->get<std::string>() : std::string();
}

std::string regEcrire(const std::string& cle, const std::string& valeur, const std::string& donnees) {
    std::lock_guard garde(verrouRegistre);
    nlohmann::json registre = chargerRegistre();
    if (!registre[cle].is_object()) registre[cle] = nlohmann::json::object();
    registre[cle][valeur] = donnees;
    return enregistrerRegistre(registre);
}

void regSupprimer(const std::string& cle) {
    std::lock_guard garde(verrouRegistre);
    nlohmann::json registre = chargerRegistre();
    const std::string prefixe = cle + "\\";
    for (auto it = registre.begin(); it != registre.end();) {
        if (it.key() == cle || it.key().rfind(prefixe, 0) == 0) it = registre.erase(it);
        else ++it;
    }
    enregistrerRegistre(registre);
}

}  // namespace tessaro::systeme
