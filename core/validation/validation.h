#pragma once
// Validation of the engine against two reference programs: the monthly "Balances and main results" table
// of a PVsyst simulation report (text items of a PDF or plain text) and a HOMER hourly time series (CSV).
// Pure functions: the page extracts the PDF's text items and stores what these return.

#include <string>
#include <string_view>
#include <vector>

#include "commun/json.h"

namespace tessaro::validation {

// One text item of a PDF page: its text, position [pt, y upwards as in PDF] and page number (from 1).
struct Item {
  std::string str;
  double x = 0;
  double y = 0;
  int page = 1;
};

// The lines of a report, top to bottom, each the words of its items left to right. Items are grouped by
// page and by their vertical position rounded to 3 pt.
std::vector<std::vector<std::string>> lignesDesItems(std::vector<Item> items);
std::vector<std::vector<std::string>> lignesDuTexte(std::string_view texte);

// The report's monthly table: {colonnes, unites, mois {col: [12 values]}, annee {col: value} (may be empty),
// kwc (peak power [kWp], null when not found)}; values of a column in MWh are converted to kWh.
// Failure: {"erreur": text}.
Json lireRapport(const std::vector<std::vector<std::string>>& lignes);

// The report compared with the engine's production results `prod` (R.moteur.prod):
// {lignes [{nom, pvsyst, tessaro, ecart %, ecartMois % or null, col}], mois, conclusion, kwcRapport, facteur}.
Json comparerPVsyst(const Json& rapport, const Json& prod);

// The report's monthly weather as the project's monthly weather: ghi [kWh/m²/day], t, tmin, tmax [°C].
Json meteoDuRapport(const Json& rapport);

// A HOMER hourly CSV compared with the engine results `moteur` (R.moteur):
// {lignes [{nom, homer, tessaro, ecart % or null}], colonnes (recognised headers), conclusion}, or {"erreur"}.
Json comparerHOMER(std::string_view csv, const Json& moteur);

}  // namespace tessaro::validation
