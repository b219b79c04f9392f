// The PDF reader and merger on arbitrary bytes: the file read (cross-reference tables and streams, object
// streams), its page tree walked, then merged with itself under two bookmarks into a PDF that must read
// back with the sum of the pages.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commun/codage.h"
#include "documents/fusion_pdf.h"
#include "documents/lecteur_pdf.h"

using namespace tessaro;
using namespace tessaro::documents;

namespace {

const std::string& dossier() {
    static const std::string d = [] {
        std::string modele = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/fuzz-pdf-XXXXXX");
        return std::string(mkdtemp(modele.data()) ? modele : "/tmp");
    }();
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
    DocumentPDF document;
    std::string erreur;
    if (!lirePDF(octets, document, erreur)) return 0;
    const std::size_t pages = pagesDe(document).size();

    const std::string entree = dossier() + "/entree.pdf", sortie = dossier() + "/sortie.pdf";
    if (FILE* f = std::fopen(entree.c_str(), "wb")) {
        const bool ecrit = std::fwrite(octets.data(), 1, octets.size(), f) == octets.size();
        if (std::fclose(f) != 0 || !ecrit) return 0;
    } else {
        return 0;
    }
    const ResultatFusion r = fusionnerPDF(sortie, {{entree, "Étude", "Dossier"}, {entree, "Annexe (2)", ""}});
    if (r.ok()) {
        auto fusion = lireFichier(sortie);
        DocumentPDF relu;
        if (!fusion || !lirePDF(*fusion, relu, erreur)) std::abort();  // the merger wrote a file it cannot read
        if (pagesDe(relu).size() != static_cast<std::size_t>(r.pages) || static_cast<std::size_t>(r.pages) != 2 * pages)
            std::abort();
    }
    ::unlink(sortie.c_str());
    return 0;
}
