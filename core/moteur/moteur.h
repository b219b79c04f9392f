#pragma once
// TSMoteur: the single entry point of the hourly engine. For a project and its sizing results it runs,
// in order, the hourly production, the weather check, the pumping or the storage and hybrid dispatch,
// the economics and the electrical calculation, and returns one results object (`R.moteur`). Results
// are kept under a hash of everything the engine reads (30 at most, the oldest dropped first).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "commun/json.h"

namespace tessaro::moteur {

inline constexpr std::string_view VERSION = "3.2.3";

// Options {ombre (near-shading table), cleOmbre (the key of the study the table comes from, which the
// cache key then takes in place of the table), forcer (ignore the cache), monteCarlo (false to skip),
// optimiser, serie (the hourly series to use), date (the caller's ISO time, written into the result),
// series (false: the results without their hourly series, see `sansSeries`)}.
// The results object, or null without a project or weather.
Json calculer(const Json& projet, const Json& resultats, const Json& options);
// The same with its cache key already computed by `cle` on these inputs (a caller that looked in the
// cache first does not hash them twice).
Json calculer(const Json& projet, const Json& resultats, const Json& options, const std::string& cle);

// The results without their hourly series (every array of 8,760 values, at any depth): what the screens
// and the dossier read, a tenth of the text. The full results stay in the cache under `cle`.
Json sansSeries(const Json& moteur);
// One hourly series of the cached results of key `cle` (`R.moteur.cle`), by its member path
// ("prod.horaire.pac", "hyb.flux.bCh"); null when those results left the cache or the path names no
// hourly series.
Json serie(const std::string& cle, std::string_view chemin);
// The whole cached results of key `cle`, hourly series included (the dossier's heat maps, the hourly
// export, the comparison with an hourly export); null when they left the cache.
Json complet(const std::string& cle);

// The cache key: FNV-1a (base 36) of the JSON text of every input the engine reads.
std::string cle(const Json& projet, const Json& resultats, const Json& options);

// The economics run again with the project's current prices: a new results object (the caller's own
// copy; the cached one is never changed).
Json finance(const Json& projet, const Json& resultats, const Json& moteur);

// The engine's checks, as the project's checks show them ({niveau "rouge" | "orange" | "vert", txt}):
// each engine error, the hour-by-hour autonomy proof, the power of the storage converter, the energy not
// served when above 0.1 % of the load, then (unless `avecElectrique` is false) every alert of the
// electrical calculation.
Json controles(const Json& moteur, bool avecElectrique = true);

// The hourly export: UTF-8 with a byte-order mark, CR LF, ";" and decimal commas.
std::string csv(const Json& projet, const Json& moteur);
// "Simulation_8760h.csv", prefixed by the project's name made safe for a file name.
std::string nomCsv(const Json& projet);

// UTC hourly AC power to local time: local[k] = max(0, pac[(k − round(tz)) mod 8760]).
template <typename T>
void versLocal(const std::vector<T>& pac, double tz, std::vector<double>& local);

// Empties the cache.
void vider();
std::size_t tailleCache();
bool dansLeCache(const std::string& cle);

}  // namespace tessaro::moteur
