#pragma once
// Why a weather download failed: the causes recognised in the error texts of the attempts, each with
// its remedy, for the dialog "Météo non téléchargée".

#include <string_view>

#include "commun/json.h"

namespace tessaro::reglages {

// The causes found in an error text (several may apply), in the order above, as
// [{cause: "delai"|"sature"|"tls"|"parefeu", texte, remede}]; none found: one entry {cause: "inconnue",
// texte: "Cause non reconnue.", remede}.
Json erreurMeteo(std::string_view erreur);

}  // namespace tessaro::reglages
