/*
 * Builds the project's hourly grid-availability series for the year, with one flag per hour set to
 * 1 where the grid is present, plus a French sentence describing it. reseau picks the mode through
 * modeReseau. It then fills dispo in one of three ways: uniformly, from random outages seeded by
 * the caller, or by repeating a 24-hour pattern that fenetresDuJour parses from window text.
 * heuresAbsent is recounted from the finished series, and ecrireReseau turns the result into JSON,
 * with the series optional.
 */
#include "hybride/reseau.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "commun/js.h"
#include "commun/maths.h"
#include "hybride/charge.h"

namespace tessaro::hybride {

// An explicit hybride.reseau value wins only if it is one of the four known modes. Any other
// value, or none, falls back to the system type. Isolated systems get no grid, grid-tied ones a
// permanent grid, and everything else the daily calendar.
std::string modeReseau(const Json& projet) {
  const std::string_view m = texte(champ(champ(projet, "hybride"), "reseau"));
  if (m == "aucun" || m == "permanent" || m == "calendrier" || m == "aleatoire") return std::string(m);
  const std::string_view s = texte(champ(projet, "systeme"));
  if (s == "autonome" || s == "pompage" || s == "lampadaire") return "aucun";
  if (s == "reseau" || s == "centrale") return "permanent";
  return "calendrier";
}

// Each iteration draws two numbers in a fixed order: a gap, then a duration. The same seed
// therefore always gives the same year.
void coupuresAleatoires(double n, double d, std::uint32_t graine, std::vector<std::uint8_t>& dispo) {
  dispo.assign(HEURES, 1);
  js::Mulberry32 alea(graine);
  // The mean gap between outage starts is 24/n hours, with n floored at 0.01. For example, n = 1.5
  // gives 16 h gaps on average, and n = 0 gives 2,400 h.
  const double ecart = 24 / std::max(0.01, n);
  int h = 0;
  while (h < HEURES) {
    // This is an exponential draw, rounded and held to at least 1 hour. Because h advances before
    // any outage is written, hour 0 always stays available.
    h += static_cast<int>(std::max(1.0, js::round(-maths::log(1 - alea.suivant()) * ecart)));
    const int duree = static_cast<int>(std::max(1.0, js::round(-maths::log(1 - alea.suivant()) * d)));
    // Clipped at the end of the year, so a last outage that would run past it is cut short.
    for (int k = h; k < std::min(HEURES, h + duree); ++k) dispo[k] = 0;
    h += duree;
  }
}

namespace {

void espaces(std::string_view t, std::size_t& i) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
}

// Reads at most three digits after leading blanks. It fails only when no digit is found; in that
// case v is 0 and i sits after the blanks.
bool entier(std::string_view t, std::size_t& i, int& v) {
  espaces(t, i);
  const std::size_t d = i;
  v = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && i - d < 3) v = v * 10 + (t[i++] - '0');
  return i > d;
}

// "a-b", "22h-6", "22:00 à 6", "18 a 23".
bool lireFenetre(std::string_view t, int& a, int& b) {
  std::size_t i = 0;
  if (!entier(t, i, a)) return false;
  // Minutes written as "22h" or "22:00" are skipped and ignored. Only the hour counts.
  if (i < t.size() && (t[i] == 'h' || t[i] == 'H' || t[i] == ':')) {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  }
  espaces(t, i);
  if (t.substr(i, 1) == "-") i += 1;
  else if (t.substr(i, 3) == "\xE2\x80\x93") i += 3;  // en dash
  else if (t.substr(i, 2) == "\xC3\xA0") i += 2;      // à
  else if (t.substr(i, 1) == "a") i += 1;
  else return false;
  if (!entier(t, i, b)) return false;
  // Any hour from 0 to 24 is accepted for either end. When a equals b, the window later marks no
  // hour absent.
  return a <= 24 && b <= 24;
}

}  // namespace

// The text is split on commas and semicolons, and each piece is read on its own. Unreadable pieces
// are skipped silently. Empty text makes one pass over an empty piece and returns false.
bool fenetresDuJour(std::string_view texte, bool absent[24], std::string& txt) {
  std::fill(absent, absent + 24, false);
  txt.clear();
  bool lue = false;
  std::size_t debut = 0;
  // The <= lets the last piece, the one after the final separator, be read. The loop ends once
  // debut passes the end.
  while (debut <= texte.size()) {
    std::size_t fin = texte.find_first_of(",;", debut);
    if (fin == std::string_view::npos) fin = texte.size();
    int a = 0, b = 0;
    if (lireFenetre(texte.substr(debut, fin - debut), a, b)) {
      // Windows are combined by OR. For "22-6", a > b, so the hours h ≥ 22 or h < 6 are absent,
      // which is 8 hours. For "18-23", the hours 18 to 22 are absent.
      for (int h = 0; h < 24; ++h) absent[h] = absent[h] || (a <= b ? a <= h && h < b : h >= a || h < b);
      if (lue) txt += ", ";
      txt += std::to_string(a) + " h – " + std::to_string(b) + " h";
      lue = true;
    }
    debut = fin + 1;
  }
  return lue;
}

// The random mode uses 1.5 outages a day and 4 h by default. The calendar mode looks first in
// hybride.calendrier, then in the project's coupures, and falls back to "18-23".
void reseau(const Json& projet, std::uint32_t graine, Reseau& r) {
  const Json& h = champ(projet, "hybride");
  r.mode = modeReseau(projet);
  if (r.mode == "aucun") {
    r.dispo.assign(HEURES, 0);
    r.txt = "pas de réseau (site isolé)";
  } else if (r.mode == "permanent") {
    r.dispo.assign(HEURES, 1);
    r.txt = "réseau toujours présent";
  } else if (r.mode == "aleatoire") {
    const double n = nombre(champ(h, "coupuresJour"), 1.5);
    const double d = nombre(champ(h, "dureeCoupure"), 4);
    coupuresAleatoires(n, d, graine, r.dispo);
    r.txt = js::nombreFrCourt(n) + " coupure(s) par jour en moyenne, durée moyenne " + js::nombreFrCourt(d) +
            " h (tirage aléatoire)";
  } else {
    std::string_view fenetres = texte(champ(h, "calendrier"));
    if (fenetres.empty()) fenetres = texte(champ(projet, "coupures"));
    if (fenetres.empty()) fenetres = "18-23";
    bool absent[24];
    std::string liste;
    fenetresDuJour(fenetres, absent, liste);
    r.dispo.resize(HEURES);
    // The 24-hour pattern is repeated over every day by indexing with k % 24.
    for (int k = 0; k < HEURES; ++k) r.dispo[k] = absent[k % 24] ? 0 : 1;
    r.txt = "coupures chaque jour : " + liste;
  }
  // This is counted from the final series, so it holds for every mode, including the random draw.
  r.heuresAbsent = static_cast<int>(std::count(r.dispo.begin(), r.dispo.end(), 0));
}

// The hourly series is added only when avecSerie is set, as a 0/1 integer array.
Json ecrireReseau(const Reseau& r, bool avecSerie) {
  Json j{{"mode", r.mode}, {"txt", r.txt}, {"heuresAbsent", r.heuresAbsent}};
  if (avecSerie) {
    Json d = Json::array();
    for (std::uint8_t x : r.dispo) d.push_back(static_cast<int>(x));
    j["dispo"] = std::move(d);
  }
  return j;
}

}  // namespace tessaro::hybride
