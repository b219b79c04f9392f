#include "server/magasin.h"

#include <nlohmann/json.hpp>

#include "commun/codage.h"
#include "files/ecriture.h"
#include "platform/systeme.h"
#include "server/corps.h"

namespace tessaro::serveur {

namespace {

void sauterBlancs(std::string_view t, std::size_t& i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
}

// Past the closing quote of the string that starts at i.
void sauterChaine(std::string_view t, std::size_t& i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') {
            ++i;
            return;
        }
    }
}

// Past the value that starts at i (the text is known to be valid JSON).
void sauterValeur(std::string_view t, std::size_t& i) {
    if (t[i] == '"') {
        sauterChaine(t, i);
        return;
    }
    if (t[i] == '{' || t[i] == '[') {
        int profondeur = 0;
        while (i < t.size()) {
            char c = t[i];
            if (c == '"') {
                sauterChaine(t, i);
                continue;
            }
            if (c == '{' || c == '[') ++profondeur;
            else if (c == '}' || c == ']') --profondeur;
            ++i;
            if (profondeur == 0) return;
        }
        return;
    }
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\t' &&
           t[i] != '\n' && t[i] != '\r')
        ++i;
}

}  // namespace

std::optional<TableReglages> membresBruts(std::string_view t) {
    if (!estJSON(t)) return std::nullopt;
    std::size_t i = 0;
    sauterBlancs(t, i);
    if (i >= t.size() || t[i] != '{') return std::nullopt;
    ++i;
    TableReglages table;
    for (;;) {
        sauterBlancs(t, i);
        if (t[i] == '}') break;
        std::size_t debutCle = i;
        sauterChaine(t, i);
        auto cle = nlohmann::json::parse(t.substr(debutCle, i - debutCle), nullptr, false);
        sauterBlancs(t, i);
        ++i;  // ':'
        sauterBlancs(t, i);
        std::size_t debutValeur = i;
        sauterValeur(t, i);
        if (cle.is_string()) table[cle.get<std::string>()] = compacterJSON(t.substr(debutValeur, i - debutValeur));
        sauterBlancs(t, i);
        if (t[i] == ',') ++i;
    }
    return table;
}

std::string texteObjet(const TableReglages& table) {
    std::string texte = "{";
    for (const auto& [cle, valeur] : table) {
        if (texte.size() > 1) texte += ',';
        texte += nlohmann::json(cle).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        texte += ':';
        texte += valeur;
    }
    return texte + "}";
}

TableReglages MagasinReglages::charger() const {
    auto contenu = lireFichier(fichier());
    if (!contenu) return {};
    auto json = decoderBase64(*contenu);
    if (!json) return {};
    return membresBruts(*json).value_or(TableReglages{});
}

std::string MagasinReglages::lire(const std::string& cle) {
    std::lock_guard garde(verrou_);
    TableReglages table = charger();
    auto it = table.find(cle);
    return it == table.end() ? "null" : it->second;
}

bool MagasinReglages::ecrire(const std::string& cle, std::string_view valeurJSON) {
    std::lock_guard garde(verrou_);
    TableReglages table = charger();
    std::string compact = compacterJSON(valeurJSON);
    if (compact.empty() || compact == "null") table.erase(cle);
    else table[cle] = std::move(compact);
    if (!systeme::creerDossier(dossier_)) return false;
    return ecrireFichierSur(fichier(), encoderBase64(texteObjet(table)), 0600);
}

}  // namespace tessaro::serveur
