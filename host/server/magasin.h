// The settings store: the page's settings and small records as one JSON object, kept in
// "donnees.dat" of the roaming data folder as base64, each value byte for byte as the page sent it
// (white space removed), so that number texts such as 1.50 survive.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::serveur {

// Key → compact JSON text of the value.
using TableReglages = std::map<std::string, std::string>;

// The members of a JSON object text with their values' raw texts; nullopt when it is not an object.
std::optional<TableReglages> membresBruts(std::string_view objet);
// One compact JSON object, keys in byte order.
std::string texteObjet(const TableReglages& table);

// Keys that begin with "hote." belong to the host itself: the page can neither read nor write them.
inline constexpr std::string_view PREFIXE_RESERVE = "hote.";
inline bool cleReservee(std::string_view cle) { return cle.substr(0, PREFIXE_RESERVE.size()) == PREFIXE_RESERVE; }

class MagasinReglages {
public:
    explicit MagasinReglages(std::string dossier) : dossier_(std::move(dossier)) {}

    // The stored JSON text of the key, or "null".
    std::string lire(const std::string& cle);
    // Empty text or "null" removes the key. False when the file could not be written.
    bool ecrire(const std::string& cle, std::string_view valeurJSON);

    std::string fichier() const { return dossier_ + "/donnees.dat"; }

private:
    TableReglages charger() const;
    std::string dossier_;
    std::mutex verrou_;
};

}  // namespace tessaro::serveur
