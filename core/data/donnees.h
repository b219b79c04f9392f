#pragma once
// TSData: the built-in libraries of the application (system types, cities, appliances, obstacles,
// site templates, roofs and mountings, the equipment catalogue and the manufacturers' rule tables).
//
// The raw libraries are data files of this folder, embedded at build time. Building TSData runs the
// equipment records through their factories (defaults for missing fields), then the trusted-library
// filter: a record stays in its list only when it comes from a manufacturer's document; the others go
// to ARCHIVE, where old projects still find them by id. The integrator's my-data list is merged last.

#include <string_view>

#include "commun/json.h"

namespace tessaro::donnees {

namespace embarque {
// The embedded data files (generated from core/data/*.json).
std::string_view catalogue();
std::string_view bibliotheques();
std::string_view mes_donnees();
std::string_view dispo();
std::string_view projet();  // the defaults of a new project document
}  // namespace embarque

// Factories: the record with the defaults of its kind for every missing field.
Json panneau(const Json& record);
Json onduleur(const Json& record);
Json batterie(const Json& record);
// An appliance row [category, name, W, start-up factor, hours/day, night share, DC] as a record
// {id "a" + index, cat, nom, w, pic, h, nuit, dc}.
Json appareil(const Json& ligne, std::size_t index);

// Whether a source text names a reseller site rather than a manufacturer's document.
bool nommeUnRevendeur(std::string_view source);
// Whether a record stays in the library: a pump drive, or a verified or partly verified record whose
// source names no reseller.
bool digneDeConfiance(const Json& record);

// The library list of an equipment type ("panneau" → "PANNEAUX"…), or "" for another type.
std::string_view listeDuType(std::string_view type);

// TSData from the raw libraries: factories, trusted-library filter, kits that name archived equipment
// removed.
Json construire(const Json& brut);
// Merges the integrator's list {panneaux, onduleurs, batteries, appareils}: a record with a known id
// replaces it in place, a new one is appended; a record marked verifie false is archived instead.
void fusionnerMesDonnees(Json& tsdata, const Json& mesDonnees);
// Applies the user's stored catalogue (Mon catalogue): each record replaces the library record of the
// same id or is inserted at the front of its list.
void appliquerPerso(Json& tsdata, const Json& perso);

// The built-in TSData (embedded libraries and my-data list), built once.
const Json& integrees();
// The built-in TSData with the user's stored catalogue applied. The last result is kept (the page
// sends the same catalogue until the user imports again).
const Json& avecPerso(const Json& perso);

// The record of that id among panels, inverters, batteries, regulators, then ARCHIVE; null if none.
const Json* trouver(const Json& tsdata, std::string_view id);

}  // namespace tessaro::donnees
