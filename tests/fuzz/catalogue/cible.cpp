// The catalogue import on arbitrary bytes. The first byte chooses the kind of file: a workbook (its zip
// container, shared strings and sheet read, then the rows checked), the same workbook as the page sends
// it (base64 text), a CSV text, or an exported catalogue (JSON).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/classeur.h"
#include "data/moncatalogue.h"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille < 1) return 0;
    const std::string_view octets(reinterpret_cast<const char*>(donnees + 1), taille - 1);
    switch (donnees[0] % 4) {
        case 0: {
            const classeur::Lecture lecture = classeur::lireXlsx(octets);
            if (lecture.erreur.empty()) moncatalogue::depuisLignes(lecture.lignes);
            classeur::extraireDuZip(octets, "xl/sharedStrings.xml");
            break;
        }
        case 1: moncatalogue::importer("catalogue.xlsx", octets); break;
        case 2: moncatalogue::importer("catalogue.csv", octets); break;
        default: moncatalogue::importer("catalogue.json", octets); break;
    }
    return 0;
}
