#pragma once
// PVsyst component and site files: panels (.PAN), grid inverters (.OND) and sites (.SIT / .PRJ) read
// into the program's records, panels and inverters written back as PVsyst object texts, and a needs
// profile written as the hourly CSV PVsyst imports.
//
// A PVsyst file is a text of "key=value" lines (indented blocks, the first occurrence of a key wins).

#include <string>
#include <string_view>

#include "commun/json.h"

namespace tessaro::echanges {

// The panel record (library fields, units of the libraries), or {erreur: "Fichier .PAN sans Voc / Isc"}.
// The maker's Voc and Isc temperature coefficients, in mV/°C and mA/°C in the file, become %/°C.
Json panDepuisPvsyst(std::string_view texte, std::string_view nomFichier);
// The grid inverter record, or {erreur: "Fichier .OND sans puissance nominale (PNomConv)"}.
Json ondDepuisPvsyst(std::string_view texte, std::string_view nomFichier);
// {lat, lon, alt, nom}, or {erreur: "Latitude / longitude introuvables dans ce fichier PVsyst"}.
Json siteDepuisPvsyst(std::string_view texte);

std::string panVersPvsyst(const Json& panneau);
std::string ondVersPvsyst(const Json& onduleur);
// Hourly needs for PVsyst: "Heure;Jan;…;Dec" then 24 CR LF rows, the hour's power [kW] with three
// decimals and a decimal comma in each month; `profil` holds 24 powers [W].
std::string besoinsPvsyst(const Json& profil);

// "pvs-" + make and model in lower case without accents, other characters as "-", 40 characters.
std::string identifiantPvsyst(std::string_view fabricant, std::string_view modele);

}  // namespace tessaro::echanges
