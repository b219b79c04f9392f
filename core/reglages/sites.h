#pragma once
// The library of downloaded weather sites ("Mes sites météo"): reusable without Internet. A site keeps
// the monthly weather of its download; the hourly series stays out of it (it lives in the page's
// browser database under its position key), so the library fits in local storage and the host store.

#include <optional>
#include <string_view>

#include "commun/json.h"

namespace tessaro::reglages {

inline constexpr double DIAMETRE_TERRE_KM = 12742;
inline constexpr double RAYON_MEME_SITE_KM = 0.2;  // two downloads of one source closer than this: one site
inline constexpr double RAYON_PROCHE_KM = 5;       // a saved site this close is offered instead of a download

// Great-circle distance [km] between two points [°] (haversine on a sphere of DIAMETRE_TERRE_KM).
double distanceKm(double lat1, double lon1, double lat2, double lon2);

// Weather worth keeping: not the demonstration set, with twelve monthly irradiations.
bool meteoGardable(const Json& meteo);

// The site entry of a download: `site` {nom, lat, lon, alt, source, date, meteo} with its weather copied
// without the hourly series, `n` 1 and `vu` the day given.
Json entreeSite(const Json& site, std::string_view jour);

// Adds a site: an entry of the same source within RAYON_MEME_SITE_KM is replaced (its name kept, its
// use count plus one); else the entry is appended. Returns {sites, i (index of the entry), remplace,
// ajoute (false when the weather is not worth keeping)}.
Json ajouterSite(const Json& sites, const Json& site, std::string_view jour);

// The closest site within RAYON_PROCHE_KM of a point: {i, d [km]}, or null.
Json siteProche(const Json& sites, double lat, double lon);

// Import of an exported file {app, sites}: sites whose source and position are not yet present are
// appended (without their hourly series). Returns {sites, ajoutes, erreur?}: an unreadable text gives
// erreur "Fichier de sites illisible." and the list unchanged.
Json importerSites(const Json& sites, std::string_view texte);

// The six most used sites (use count, then latest use), as indices into the list.
Json sitesFavoris(const Json& sites);

}  // namespace tessaro::reglages
