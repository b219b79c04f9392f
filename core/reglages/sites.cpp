/*
 * Keeps a JSON array of saved weather sites that can be reused offline. A download becomes an
 * entry without its hourly series. The entry either replaces one of the same source within
 * RAYON_MEME_SITE_KM or is appended. Each public function takes the list by const reference and
 * returns an object holding an updated copy, so the caller must store the returned "sites".
 * Adding, looking up nearby sites and importing all measure distance with the same haversine
 * formula. Import uses the same same-site test and skips entries that an add would replace.
 */
#include "reglages/sites.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commun/maths.h"

namespace tessaro::reglages {

namespace {

// Degrees-to-radians factor, since the maths:: trigonometry takes radians.
constexpr double RADIANS = 3.14159265358979323846 / 180;
// At most this many indices come out of sitesFavoris.
constexpr std::size_t NB_FAVORIS = 6;

// 0 is the fallback handed to nombre, so a site's position is read the same way everywhere it is
// compared.
double lat(const Json& s) { return nombre(champ(s, "lat"), 0); }
double lon(const Json& s) { return nombre(champ(s, "lon"), 0); }

// The weather without its hourly series (which would overflow local storage and the host store).
Json meteoMensuelle(const Json& meteo) {
  // A non-object weather becomes an empty object, so the stored "meteo" is always an object and
  // the erase has something to act on.
  Json m = meteo.is_object() ? meteo : Json::object();
  m.erase("horaire");
  return m;
}

// The index of an entry of the same source within RAYON_MEME_SITE_KM of a point, or -1.
long memeSite(const Json& sites, std::string_view source, double la, double lo) {
  // Linear scan where the first match wins. The source must match exactly, so two downloads from
  // different sources at one spot stay two sites.
  if (!sites.is_array()) return -1;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const Json& s = sites[i];
    if (texte(champ(s, "source")) == source && distanceKm(lat(s), lon(s), la, lo) <= RAYON_MEME_SITE_KM)
      return static_cast<long>(i);
  }
  return -1;
}

// A copy of the list, or a fresh empty array when the stored value is not an array, so later
// pushes always apply to an array.
Json liste(const Json& sites) { return sites.is_array() ? sites : Json::array(); }

}  // namespace

double distanceKm(double lat1, double lon1, double lat2, double lon2) {
  // Haversine: a = sin²(Δφ/2) + cos φ1·cos φ2·sin²(Δλ/2), distance = 2R·asin(√a).
  // DIAMETRE_TERRE_KM already carries the factor 2R. Example: two points one degree of latitude
  // apart on one meridian give a ≈ 7.615e-5, √a ≈ 0.008727, and 12742 × 0.008727 ≈ 111.2 km.
  const double dLat = (lat2 - lat1) * RADIANS;
  const double dLon = (lon2 - lon1) * RADIANS;
  const double sLat = maths::sin(dLat / 2);
  const double sLon = maths::sin(dLon / 2);
  const double a = sLat * sLat + maths::cos(lat1 * RADIANS) * maths::cos(lat2 * RADIANS) * sLon * sLon;
  // The min keeps rounding from pushing √a above 1 near antipodal points, where asin would be
  // undefined.
  return DIAMETRE_TERRE_KM * maths::asin(std::min(1.0, std::sqrt(a)));
}

bool meteoGardable(const Json& meteo) {
  // The demonstration set is rejected whatever it contains.
  if (texte(champ(meteo, "source")) == "demo") return false;
  const Json& ghi = champ(meteo, "ghi");
  // Only the count and the numeric type are checked, not the range of the values.
  if (!ghi.is_array() || ghi.size() != 12) return false;
  return std::all_of(ghi.begin(), ghi.end(), [](const Json& v) { return v.is_number(); });
}

// Source and date come from the site itself and fall back to its weather's. A non-numeric altitude
// is stored as null. An empty name becomes "Site". The use count starts at 1.
Json entreeSite(const Json& site, std::string_view jour) {
  const Json& meteo = champ(site, "meteo");
  const std::string_view nom = texte(champ(site, "nom"));
  return {{"nom", nom.empty() ? "Site" : nom},
          {"lat", lat(site)},
          {"lon", lon(site)},
          {"alt", champ(site, "alt").is_number() ? champ(site, "alt") : Json(nullptr)},
          {"source", texte(champ(site, "source"), texte(champ(meteo, "source")))},
          {"date", texte(champ(site, "date"), texte(champ(meteo, "date")))},
          {"meteo", meteoMensuelle(meteo)},
          {"n", 1},
          {"vu", jour}};
}

Json ajouterSite(const Json& sites, const Json& site, std::string_view jour) {
  // On rejected weather this default is returned as is: the list unchanged, i −1, and both flags
  // false.
  Json resultat = {{"sites", liste(sites)}, {"i", -1}, {"remplace", false}, {"ajoute", false}};
  if (!meteoGardable(champ(site, "meteo"))) return resultat;
  Json entree = entreeSite(site, jour);
  Json& l = resultat["sites"];
  // The lookup uses the entry's own source and position, after the fallbacks of entreeSite.
  const long i = memeSite(l, texte(champ(entree, "source")), lat(entree), lon(entree));
  if (i >= 0) {
    const Json& ancienne = l[static_cast<std::size_t>(i)];
    // The old name wins, so a name the user gave survives a new download. The new name is used
    // only when the old one is empty.
    entree["nom"] = texte(champ(ancienne, "nom"), texte(champ(entree, "nom")));
    // A missing count is read as 0, so the replaced entry gets at least 1.
    entree["n"] = entier(champ(ancienne, "n"), 0) + 1;
    l[static_cast<std::size_t>(i)] = std::move(entree);
    resultat["i"] = i;
    resultat["remplace"] = true;
  } else {
    l.push_back(std::move(entree));
    // The index of the entry just appended.
    resultat["i"] = l.size() - 1;
  }
  resultat["ajoute"] = true;
  return resultat;
}

Json siteProche(const Json& sites, double la, double lo) {
  Json meilleur = nullptr;
  // The search radius doubles as the running best. Only sites within RAYON_PROCHE_KM qualify, and
  // the <= lets a later site at an equal distance win.
  double dMin = RAYON_PROCHE_KM;
  if (!sites.is_array()) return meilleur;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const double d = distanceKm(lat(sites[i]), lon(sites[i]), la, lo);
    if (d <= dMin) {
      dMin = d;
      meilleur = {{"i", i}, {"d", d}};
    }
  }
  return meilleur;
}

Json importerSites(const Json& sites, std::string_view texteFichier) {
  Json resultat = {{"sites", liste(sites)}, {"ajoutes", 0}};
  // A discarded parse result marks unreadable text, which gives the erreur below. An array of
  // sites that holds no usable entry gives no erreur, only ajoutes 0.
  const Json fichier = analyserJson(texteFichier);
  const Json& importes = fichier.is_discarded() ? Json(nullptr) : champ(fichier, "sites");
  if (!importes.is_array()) {
    resultat["erreur"] = "Fichier de sites illisible.";
    return resultat;
  }
  Json& l = resultat["sites"];
  int ajoutes = 0;
  for (const Json& s : importes) {
    // Non-objects and entries without numeric lat and lon are skipped silently.
    if (!s.is_object() || !champ(s, "lat").is_number() || !champ(s, "lon").is_number()) continue;
    // The test runs against the growing list, so repeats inside the file itself collapse to the
    // first.
    if (memeSite(l, texte(champ(s, "source")), lat(s), lon(s)) >= 0) continue;
    // Imported entries are copied as they are apart from the weather. Their n and vu are not
    // reset.
    Json entree = s;
    entree["meteo"] = meteoMensuelle(champ(s, "meteo"));
    l.push_back(std::move(entree));
    ++ajoutes;
  }
  resultat["ajoutes"] = ajoutes;
  return resultat;
}

Json sitesFavoris(const Json& sites) {
  std::vector<std::size_t> ordre;
  if (sites.is_array())
    for (std::size_t i = 0; i < sites.size(); ++i) ordre.push_back(i);
  // Highest use count first, then the greater "vu" text. The stable sort keeps list order on full
  // ties.
  std::stable_sort(ordre.begin(), ordre.end(), [&sites](std::size_t a, std::size_t b) {
    const auto na = entier(champ(sites[a], "n"), 0), nb = entier(champ(sites[b], "n"), 0);
    if (na != nb) return na > nb;
    return texte(champ(sites[a], "vu")) > texte(champ(sites[b], "vu"));
  });
  if (ordre.size() > NB_FAVORIS) ordre.resize(NB_FAVORIS);
  // The index vector is converted to a JSON array. A non-array list gives an empty one.
  return ordre;
}

}  // namespace tessaro::reglages
