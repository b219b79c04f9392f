// The weather readers on arbitrary bytes. The first byte chooses the reader: the CSV/TMY import (its
// options from the second byte) or one of the services' answers (JSON), the rest is the file or answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "meteo/csv.h"
#include "meteo/services.h"

using namespace tessaro;
using namespace tessaro::meteo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille < 2) return 0;
    const int lecteur = donnees[0] % 7;
    const std::uint8_t reglage = donnees[1];
    const std::string_view texte(reinterpret_cast<const char*>(donnees + 2), taille - 2);
    if (lecteur == 0) {
        OptionsImport options;
        options.nom = "mesures.csv";
        options.decalageUTC = (reglage & 0x0F) - 7;
        if (reglage & 0x10) options.convention = static_cast<Convention>((reglage >> 5) % 3);
        options.facteur = (reglage & 0x80) ? 1000 : 0;
        importerCSV(texte, options);
        return 0;
    }
    const Json reponse = analyserJson(texte);
    if (reponse.is_discarded()) return 0;
    const double lat = reglage / 2.0 - 64, lon = reglage - 128.0;
    switch (lecteur) {
        case 1: lireNasaMensuel(reponse, lat, lon); break;
        case 2: lirePvgisMensuel(reponse, lat, lon); break;
        case 3: lirePvgisTMY(reponse); break;
        case 4: lirePvgisHorizon(reponse); break;
        case 5: lirePvgisVariabilite(reponse); break;
        default: lireNasaHoraire(reponse, 1990 + reglage % 40); break;
    }
    return 0;
}
