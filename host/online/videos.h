// Tutorial videos served to the page under "/video/<folder>/<stem>.mp4" from the "videos" folder of the
// local data folder. Until a video has been downloaded there the route answers 404 with a plain French
// text saying it is not available yet, so the page's player shows a clear message.
#pragma once

#include <string>
#include <string_view>

#include "server/routes.h"

namespace tessaro::online {

inline constexpr std::string_view VIDEO_ABSENTE =
    "Vidéo pas encore disponible : elle n'a pas encore été téléchargée sur cet ordinateur.";

// True for "<folder>/<stem>.mp4" with folder "tutos" or "formation" and a stem of lower-case letters,
// digits and hyphens: the only names the route serves (no other path can be reached).
bool nomVideoValide(std::string_view nom);

// "/video/": the file when it exists, else 404 with VIDEO_ABSENTE; 400 for a refused name.
void routesVideos(serveur::TableRoutes& table, std::string dossierLocal);

}  // namespace tessaro::online
