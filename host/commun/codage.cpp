#include "commun/codage.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tessaro {

namespace {
constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valeurBase64(char c) {
    std::size_t i = ALPHABET.find(c);
    return i == std::string_view::npos ? -1 : static_cast<int>(i);
}
}  // namespace

std::string encoderBase64(std::string_view octets) {
    std::string sortie;
    sortie.reserve((octets.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= octets.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(octets[i]) << 16) | (static_cast<unsigned char>(octets[i + 1]) << 8) |
                     static_cast<unsigned char>(octets[i + 2]);
        sortie += ALPHABET[(v >> 18) & 63];
        sortie += ALPHABET[(v >> 12) & 63];
        sortie += ALPHABET[(v >> 6) & 63];
        sortie += ALPHABET[v & 63];
    }
    std::size_t reste = octets.size() - i;
    if (reste) {
        unsigned v = static_cast<unsigned char>(octets[i]) << 16;
        if (reste == 2) v |= static_cast<unsigned char>(octets[i + 1]) << 8;
        sortie += ALPHABET[(v >> 18) & 63];
        sortie += ALPHABET[(v >> 12) & 63];
        sortie += reste == 2 ? ALPHABET[(v >> 6) & 63] : '=';
        sortie += '=';
    }
    return sortie;
}

std::optional<std::string> decoderBase64(std::string_view texte) {
    if (texte.size() % 4 != 0) return std::nullopt;
    std::string sortie;
    sortie.reserve(texte.size() / 4 * 3);
    for (std::size_t i = 0; i < texte.size(); i += 4) {
        const bool dernier = i + 4 == texte.size();
        std::array<int, 4> v{};
        int remplissage = 0;
        for (int k = 0; k < 4; ++k) {
            char c = texte[i + k];
            if (c == '=' && dernier && k >= 2) {
                ++remplissage;
                v[k] = 0;
                continue;
            }
            if (remplissage) return std::nullopt;  // data after padding
            v[k] = valeurBase64(c);
            if (v[k] < 0) return std::nullopt;
        }
        unsigned bloc = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        sortie += static_cast<char>((bloc >> 16) & 0xFF);
        if (remplissage < 2) sortie += static_cast<char>((bloc >> 8) & 0xFF);
        if (remplissage < 1) sortie += static_cast<char>(bloc & 0xFF);
    }
    return sortie;
}

std::string hexaAleatoire(std::size_t n) {
    std::string octets(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(octets.data()), static_cast<int>(n)) != 1) std::abort();
    static constexpr char HEXA[] = "0123456789abcdef";
    std::string sortie;
    for (unsigned char c : octets) {
        sortie += HEXA[c >> 4];
        sortie += HEXA[c & 15];
    }
    return sortie;
}

std::optional<std::string> lireFichier(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) return std::nullopt;
    std::ostringstream contenu;
    contenu << f.rdbuf();
    if (f.bad()) return std::nullopt;
    return std::move(contenu).str();
}

}  // namespace tessaro
