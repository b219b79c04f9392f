#pragma once
// TSDim, first stage of the sizing: the daily energy and power of the loads, the sun hours of the
// site, the room derating of inverters, the tender values, and the small readers of the project's
// equipment choices (choice mode, reliability rank, preferred brands).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun/json.h"

namespace tessaro::dim {

// Needs of the project's loads (`besoins`).
struct Besoins {
  double Ejour = 0;    // daily energy [Wh/day]
  double Enuit = 0;    // share used at night [Wh/day]
  double Pmax = 0;     // sum of the rated powers [W]
  double simult = 1;   // simultaneity factor [–]
  double Psimult = 0;  // Pmax × simult [W]
  double pic = 0;      // Psimult + the largest start-up surplus of one line [W]
  double Edc = 0;      // energy of direct-current loads [Wh/day]
  double Eprio = 0;    // energy of priority loads [Wh/day]
  double Pprio = 0;    // power of priority loads [W]
};
Besoins besoins(const Json& projet);
Json versJson(const Besoins& b);

// Peak sun hours from the 12 monthly GHI values [kWh/m²/day]; 4.5 each without weather.
struct HeuresSoleil {
  double min = 4.5, moy = 4.5, max = 4.5;
};
HeuresSoleil psh(const Json& meteo);
Json versJson(const HeuresSoleil& h);

// Continuous power of an inverter in a room at t [°C], as a fraction: linear interpolation in the
// manufacturers' table (°C → %), 1 at or below its first temperature, its last value beyond.
double derate(double t);

// A numeric value of the tender terms (cahier des charges): the last line of `cdc` whose label (before the first
// ":" or "=") contains one of the patterns, lower-cased; the value accepts a decimal comma.
std::optional<double> cdcVal(const Json& projet, const std::vector<std::string_view>& motifs);
// The patterns of the tender values the sizing reads.
extern const std::vector<std::string_view> CDC_CRETE, CDC_ONDULEUR, CDC_STOCKAGE, CDC_AUTONOMIE, CDC_PCS;

// How an equipment type ("pan", "ond", "bat") is chosen.
enum class Choix { Auto, Modele, Manuel };
Choix choix(const Json& projet, std::string_view type);
Choix choixDu(const Json& materiel, std::string_view type);
std::string_view nomChoix(Choix c);

// 0 for a verified record, 1 for another truthy `verifie`, 2 otherwise.
int fiable(const Json& record);
// Preferred brands of a category ("pan", "ond", "bat"): the per-type brand, else marque/marque2/marque3.
std::vector<std::string> marques(const Json& projet, std::string_view type);
std::vector<std::string> marquesDu(const Json& materiel, std::string_view type);
// True when no brand is preferred or the manufacturer text contains one of them (case ignored).
bool mqOk(std::string_view fab, const std::vector<std::string>& prefs);

// A number for notes: one decimal, decimal comma, no trailing zero (12.25 → "12,3", 12 → "12").
std::string nf0(double x);
// A number with a fixed count of decimals and a decimal comma (toFixed).
std::string nfx(double x, int decimales);

// Small readers of equipment records.
double num(const Json& record, std::string_view cle, double defaut = 0);
std::string txt(const Json& record, std::string_view cle);
// Manufacturer and model: "fab mod".
std::string nomComplet(const Json& record);
// Brands joined by " / ".
std::string joindre(const std::vector<std::string>& textes, std::string_view separateur);

}  // namespace tessaro::dim
