#pragma once
// The project document as the application reads it: a file is laid, key by key at the top level only,
// over a new document of its system, so that top-level sections missing from a partial or older file
// take their defaults, while a section present in the file replaces the default section whole.
// The defaults are one data file (core/data/projet.json) that the page's bundler also writes into the
// page, so the page, the command line and the tests read a project the same way.

#include <string_view>

#include "commun/json.h"

namespace tessaro::coquille {

// A new document of a system (an unknown system gives "hybride"), dated `date` (YYYY-MM-DD).
Json nouveauProjet(std::string_view systeme, std::string_view date);

// The file's top-level members over a new document of the file's system; `date` dates the new document
// (the file's own date, when it has one, stays). A value that is not an object is returned unchanged.
Json recouvrir(const Json& fichier, std::string_view date);

}  // namespace tessaro::coquille
