// The project document through the whole recalculation, as the page's engine receives it: any JSON text
// (wrong types, huge arrays, deep nesting, strings where numbers belong) must give results or French
// notes, never an abort.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "coquille/recalcul.h"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const Json projet = analyserJson(std::string_view(reinterpret_cast<const char*>(donnees), taille));
    if (projet.is_discarded()) return 0;
    coquille::OptionsRecalcul options;
    options.avecEtude = true;
    options.date = "2026-01-01T00:00:00Z";
    coquille::recalculer(projet, options);
    return 0;
}
