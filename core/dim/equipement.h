#pragma once
// The equipment the sizing works with: lookup by id in the libraries, the inverter group of several
// identical units, the parallel maximum of a model, the PV capacity of an inverter, and the
// replacement of archived equipment in an old project.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commun/json.h"

namespace tessaro::dim {

// The record of that id among panels, inverters, batteries, regulators, then the archive; null if none.
const Json* trouver(const Json& tsdata, std::string_view id);

// Units of a model that may run in parallel: its numeric `parallele`; 6 when the record only says that
// paralleling is possible (`true`); 1 when it says nothing.
inline constexpr int PARALLELE_SANS_MAXIMUM = 6;
int maxParallele(const Json& onduleur);
// Whether the record states a numeric maximum.
bool paralleleChiffre(const Json& onduleur);

// The chosen inverter, or for n > 1 identical units a copy whose pac, pic, ppv, ich, idech, ichAC and
// nmppt are multiplied by n, with mod "n × model", nUnites n and unite the single record.
Json groupeOnduleurs(const Json& onduleur, int n);
Json onduleurDe(const Json& projet, const Json& tsdata);
Json onduleurDuMateriel(const Json& materiel, const Json& tsdata);

// PV power one inverter accepts for a module [W]: ppv × marge limited by the longest cold string
// (floor(min(vmax, MPPT max × 1.05) ÷ (Voc × 1.12)) modules) × strings per tracker × trackers × p.
// Infinite without ppv.
double capacitePV(const Json& onduleur, const Json& panneau, double margePpv, bool chainesParFiche);

// Replaces the archived ids of `materiel` by the closest library records; returns the [old, new] pairs.
std::vector<std::pair<std::string, std::string>> remplacerArchives(Json& materiel, const Json& tsdata);

}  // namespace tessaro::dim
