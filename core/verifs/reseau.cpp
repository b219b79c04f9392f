/*
 * Checks an inverter record against the country's low-voltage grid and returns French messages.
 * The voltage test takes the single- or three-phase grid voltage according to the record's `ph`.
 * It compares that voltage with the record's `uac` range widened by 10 % on each side. The
 * frequency test accepts the grid when any listed frequency is within 0.5 Hz of the grid's.
 * Malformed or missing ranges and lists fall back on defaults.
 */
#include "verifs/reseau.h"

#include <algorithm>
#include <cmath>

#include "commun/js.h"

namespace tessaro::verifs {

namespace {

std::string v(double x) { return js::nombreFrCourt(x, 1); }

// [min, max] of a two-number member with both strictly positive and min ≤ max, else the default.
std::pair<double, double> plage(const Json& valeur, std::pair<double, double> defaut) {
  const double a = nombre(element(valeur, 0), 0), b = nombre(element(valeur, 1), 0);
  // Falls back on the default when the range does not have exactly two entries, its minimum is not
  // positive, or its maximum is below the minimum, e.g. [240, 220].
  if (!valeur.is_array() || valeur.size() != 2 || a <= 0 || b < a) return defaut;
  return {a, b};
}

std::vector<double> frequences(const Json& valeur) {
  std::vector<double> liste;
  if (valeur.is_array())
    for (const Json& f : valeur)
      if (const double x = nombre(f, 0); x > 0) liste.push_back(x);
  // When no positive frequency is listed, both 50 and 60 Hz are assumed.
  if (liste.empty()) liste = {50, 60};
  return liste;
}

// The model's name up to its first " (".
std::string nomCourt(const Json& onduleur) {
  std::string mod(texte(champ(onduleur, "mod")));
  // The model name is cut before its first " (", and the maker is put in front when it is known.
  if (const std::size_t p = mod.find(" ("); p != std::string::npos) mod.resize(p);
  const std::string fab(texte(champ(onduleur, "fab")));
  return fab.empty() ? mod : fab + " " + mod;
}

}  // namespace

std::vector<std::string> incompatibilitesReseau(const Json& onduleur, const reglages::ReseauBT& reseau) {
  std::vector<std::string> messages;
  // Any phase count other than 3, including a missing one, is treated as single-phase.
  const bool tri = nombre(champ(onduleur, "ph"), 1) == 3;
  const auto [umin, umax] = plage(champ(onduleur, "uac"), tri ? std::pair{380.0, 415.0} : std::pair{220.0, 240.0});
  const double u = tri ? reseau.tri : reseau.mono;
  // With 220–240 V, only grid voltages from 198 V to 264 V pass. The 1e-9 keeps the exact bounds
  // inside.
  if (u < 0.9 * umin - 1e-9 || u > 1.1 * umax + 1e-9)
    messages.push_back("Onduleur " + nomCourt(onduleur) + " prévu pour " + v(umin) + "–" + v(umax) + " V " +
                       (tri ? "triphasé" : "monophasé") + " ; réseau du pays : " + v(u) + " V " + v(reseau.f) +
                       " Hz. Choisissez un modèle prévu pour ce réseau (Mon catalogue) ou un transformateur "
                       "d'adaptation.");
  const std::vector<double> fac = frequences(champ(onduleur, "fac"));
  // A 0.5 Hz window, so 50 matches 50 Hz but not 60 Hz.
  if (std::none_of(fac.begin(), fac.end(), [&](double f) { return std::abs(f - reseau.f) < 0.5; })) {
    std::string liste;
    for (double f : fac) liste += (liste.empty() ? "" : "/") + v(f);
    messages.push_back("Onduleur prévu pour " + liste + " Hz ; réseau du pays : " + v(reseau.f) + " Hz.");
  }
  return messages;
}

}  // namespace tessaro::verifs
