/*
 * Reads the monthly "Balances and main results" table of a PVsyst report, compares it with the
 * engine's production, turns it into monthly weather, and compares an HOMER hourly CSV with the
 * engine's yearly totals. Report text, plain or as PDF text items grouped into rows by
 * lignesDesItems, becomes rows of words. lireRapport finds the header row, reads month and year
 * rows by column (MWh turned into kWh, a PR in per cent into a fraction) and the peak power.
 * comparerPVsyst and meteoDuRapport both take the object lireRapport returns. comparerHOMER sums
 * the recognised CSV columns over about a year of rows and sets each sum beside the engine's
 * figure.
 */
#include "validation/validation.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "commun/js.h"

namespace tessaro::validation {

namespace {

using js::nombreFr;
using js::nombreFrCourt;

// Error texts, each returned as the value of "erreur".
const char* const LANCEZ_PVSYST = "Lancez d'abord la simulation 8 760 h (projet dimensionné).";
const char* const LANCEZ_HOMER = "Lancez d'abord la simulation 8 760 h.";
const char* const SANS_TABLEAU = "tableau « Balances and main results » introuvable dans ce rapport";
const char* const INCOMPLET = "valeurs mensuelles incomplètes";
// Days of the months of a 365-day year, used to turn GlobHor monthly totals into daily means.
constexpr int MOIS_JOURS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Index of the year row in the 13-slot arrays of lireRapport; moisDuMot returns it for "year",
// "année" or "annee".
constexpr int ANNEE = 12;

// Lowers ASCII letters only, so a multibyte capital such as "É" stays as it is and must be listed
// in that form to match.
std::string minuscules(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

bool contient(std::string_view texte, std::string_view partie) { return texte.find(partie) != std::string_view::npos; }

// Splits on spaces, tabs and carriage returns, dropping empty runs: "  Jan  12,5\r" gives ["Jan",
// "12,5"].
std::vector<std::string> mots(std::string_view ligne) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < ligne.size()) {
    while (i < ligne.size() && (ligne[i] == ' ' || ligne[i] == '\t' || ligne[i] == '\r')) ++i;
    std::size_t debut = i;
    while (i < ligne.size() && ligne[i] != ' ' && ligne[i] != '\t' && ligne[i] != '\r') ++i;
    if (i > debut) r.emplace_back(ligne.substr(debut, i - debut));
  }
  return r;
}

// A decimal number written with a point or a comma ("12.5", "-3,25", "1e3" is not one), else nothing.
std::optional<double> lireNombre(std::string_view mot) {
  if (mot.empty() || mot.size() > 40) return std::nullopt;
  std::string s(mot);
  bool chiffre = false;
  bool separateur = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char& c = s[i];
    if (c >= '0' && c <= '9') chiffre = true;
    else if ((c == '.' || c == ',') && !separateur) {
      separateur = true;
      c = '.';
    } else if (!((c == '-' || c == '+') && i == 0)) return std::nullopt;
  }
  if (!chiffre) return std::nullopt;
  return std::strtod(s.c_str(), nullptr);
}

// Month of a word (0 to 11), ANNEE for the year row, -1 otherwise; English and French abbreviations.
int moisDuMot(std::string_view mot) {
  // Rows 0 to 11 are the months and row 12 (ANNEE) the year; a word must equal one form exactly
  // after lowering and trimming, so "Jan." and "Year:" match but "Janu" does not.
  static const std::array<std::vector<std::string_view>, 13> formes = {{
      {"jan", "janv", "january", "janvier"}, {"feb", "fév", "fev", "févr", "fevr", "february", "février"},
      {"mar", "mars", "march"}, {"apr", "avr", "april", "avril"}, {"may", "mai"}, {"jun", "juin", "june"},
      {"jul", "juil", "july", "juillet"}, {"aug", "aoû", "aou", "août", "aout", "august"},
      {"sep", "sept", "september", "septembre"}, {"oct", "october", "octobre"}, {"nov", "november", "novembre"},
      {"dec", "déc", "december", "décembre"}, {"year", "année", "annee"},
  }};
  std::string m = minuscules(mot);
  while (!m.empty() && (m.back() == '.' || m.back() == ':')) m.pop_back();
  for (int i = 0; i < 13; ++i) {
    for (std::string_view f : formes[i]) {
      if (m == f) return i;
    }
  }
  return -1;
}

// Column names are header words of ASCII letters and underscores only, so "E_Grid" is kept while
// units or numbers on the header row are skipped.
bool alphabetique(std::string_view mot) {
  return !mot.empty() && std::all_of(mot.begin(), mot.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  });
}

bool estEnTete(const std::vector<std::string>& ligne) {
  auto a = [&](std::string_view m) { return std::find(ligne.begin(), ligne.end(), m) != ligne.end(); };
  // GlobHor alone is not enough: the row must also carry one irradiance or energy column, so
  // another table that only names GlobHor is not taken as the header.
  return a("GlobHor") && (a("GlobEff") || a("GlobInc") || a("E_Grid") || a("E_Avail") || a("EArray"));
}

// The peak power after one of the report's labels: a number followed by kWp, Wp, kWc, Wc or MWp [kWp].
std::optional<double> puissanceCrete(const std::vector<std::vector<std::string>>& lignes) {
  // Each label is a sequence of whole words matched case-sensitively and in order.
  static const std::vector<std::vector<std::string_view>> etiquettes = {
      {"System", "power"}, {"Pnom", "total"}, {"Puissance", "système"}, {"Puissance", "nominale"}, {"Nominal", "(STC)"}};
  for (const auto& ligne : lignes) {
    for (std::size_t i = 0; i < ligne.size(); ++i) {
      for (const auto& e : etiquettes) {
        if (i + e.size() > ligne.size()) continue;
        bool egal = true;
        for (std::size_t k = 0; k < e.size(); ++k) egal = egal && ligne[i + k] == e[k];
        if (!egal) continue;
        // Looks at most six words past the label; the number is the leading run of digits, points
        // and commas of a word, and its unit is the rest of that word ("12,5kWp") or else the next
        // word ("12,5 kWp"), so "500 Wp" gives 0.5 kWp.
        for (std::size_t j = i + e.size(); j < ligne.size() && j < i + e.size() + 6; ++j) {
          std::string_view mot = ligne[j];
          std::size_t fin = 0;
          while (fin < mot.size() && (std::isdigit(static_cast<unsigned char>(mot[fin])) || mot[fin] == '.' || mot[fin] == ',')) ++fin;
          std::optional<double> v = lireNombre(mot.substr(0, fin));
          if (!v) continue;
          std::string unite(fin < mot.size() ? mot.substr(fin) : std::string_view(j + 1 < ligne.size() ? ligne[j + 1] : ""));
          if (unite == "kWp" || unite == "kWc") return *v;
          if (unite == "Wp" || unite == "Wc") return *v / 1000;
          if (unite == "MWp" || unite == "MWc") return *v * 1000;
        }
      }
    }
  }
  return std::nullopt;
}

// "+1,2 %" or "−1,2 %" (U+2212), one decimal.
std::string pourcentSigne(double v) {
  return (v < 0 ? "−" : "+") + nombreFr(std::fabs(v), 1) + " %";
}

// Deviation in per cent of the reference, e.g. 105 against 100 gives 5; null when the reference is
// zero or either value is not finite.
Json ecart(double tessaro, double reference) {
  if (reference == 0 || !std::isfinite(reference) || !std::isfinite(tessaro)) return nullptr;
  return (tessaro - reference) / reference * 100;
}

// One quantity of the PVsyst table and how to compare it with the engine's monthly results.
struct Grandeur {
  const char* col;
  const char* nom;
  const char* cle;  // member of R.moteur.prod.mois
  bool energie;     // scaled by the ratio of the peak powers
  bool moyenne;     // yearly value is the mean of the months
};

// The order of this table is the order of the comparison lines; E_Grid and E_Avail are both
// compared with the engine's egrid.
const Grandeur GRANDEURS[] = {
    {"GlobHor", "Rayonnement global horizontal (kWh/m²)", "ghi", false, false},
    {"DiffHor", "Diffus horizontal (kWh/m²)", "dhi", false, false},
    {"T_Amb", "Température ambiante (°C)", "ta", false, true},
    {"GlobInc", "Rayonnement sur le plan (kWh/m²)", "poa", false, false},
    {"GlobEff", "Rayonnement efficace (kWh/m²)", "geff", false, false},
    {"EArray", "Énergie à la sortie du champ (kWh)", "earray", true, false},
    {"E_Grid", "Énergie injectée (kWh)", "egrid", true, false},
    {"E_Avail", "Énergie solaire disponible (kWh)", "egrid", true, false},
    {"PR", "Indice de performance PR", "pr", false, true},
};

// Sum of the months, or their mean when the quantity is averaged (temperature, PR).
double valeurAnnuelle(const std::vector<double>& mois, bool moyenne) {
  double s = 0;
  for (double v : mois) s += v;
  return moyenne ? s / static_cast<double>(mois.size()) : s;
}

// A non-array gives an empty vector; non-numeric items count as 0, so the length stays that of the
// array.
std::vector<double> versValeurs(const Json& tableau) {
  std::vector<double> r;
  for (const Json& v : tableau.is_array() ? tableau : Json::array()) r.push_back(nombre(v, 0));
  return r;
}

}  // namespace

// PDF text items carry no line structure: rows are rebuilt by grouping items whose y/3 rounds to
// the same value, e.g. y = 699 and 700 give 233 and share a row while 702 gives 234.
std::vector<std::vector<std::string>> lignesDesItems(std::vector<Item> items) {
  // Sort by page, by the rounded height from the top down (PDF y goes up), then from left to right.
  auto cle = [](const Item& it) { return std::make_pair(it.page, -std::round(it.y / 3)); };
  // The stable sort keeps the input order of items at the same row and x.
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    auto ca = cle(a), cb = cle(b);
    return ca != cb ? ca < cb : a.x < b.x;
  });
  std::vector<std::vector<std::string>> lignes;
  std::optional<std::pair<int, double>> courante;
  for (const Item& it : items) {
    std::vector<std::string> m = mots(it.str);
    if (m.empty()) continue;
    // A new row starts each time the key changes; items with no words are skipped before this, so
    // they never open a row.
    if (!courante || *courante != cle(it)) {
      lignes.emplace_back();
      courante = cle(it);
    }
    lignes.back().insert(lignes.back().end(), m.begin(), m.end());
  }
  return lignes;
}

std::vector<std::vector<std::string>> lignesDuTexte(std::string_view texte) {
  std::vector<std::vector<std::string>> lignes;
  std::size_t debut = 0;
  // The `<=` lets the text after the last newline be read; blank lines give no words and are
  // dropped.
  while (debut <= texte.size()) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    std::vector<std::string> m = mots(texte.substr(debut, fin - debut));
    if (!m.empty()) lignes.push_back(std::move(m));
    debut = fin + 1;
  }
  return lignes;
}

Json lireRapport(const std::vector<std::vector<std::string>>& lignes) {
  // Only the first header row found is used.
  auto tete = std::find_if(lignes.begin(), lignes.end(), estEnTete);
  if (tete == lignes.end()) return {{"erreur", SANS_TABLEAU}};
  std::vector<std::string> colonnes;
  for (const std::string& m : *tete) {
    if (alphabetique(m)) colonnes.push_back(m);
  }
  const std::size_t iTete = static_cast<std::size_t>(tete - lignes.begin());
  // The row after the header holds the units unless it already starts with a month, in which case
  // the table has no unit row and nothing is converted.
  std::vector<std::string> unites = iTete + 1 < lignes.size() ? lignes[iTete + 1] : std::vector<std::string>{};
  if (!unites.empty() && moisDuMot(unites.front()) >= 0) unites.clear();
  std::vector<double> facteurs(colonnes.size(), 1);
  // Units are matched to columns by position, so one unit word per column is assumed; a unit
  // starting with "MWh" scales that column by 1000.
  for (std::size_t c = 0; c < colonnes.size() && c < unites.size(); ++c) {
    if (unites[c].rfind("MWh", 0) == 0) facteurs[c] = 1000;
  }

  std::map<std::string, std::array<std::optional<double>, 13>> valeurs;
  // Scans at most 40 rows past the header and keeps only rows starting with a month or the year;
  // rows are never empty, so front() is valid.
  for (std::size_t i = iTete + 1; i < lignes.size() && i <= iTete + 40; ++i) {
    const auto& ligne = lignes[i];
    const int m = moisDuMot(ligne.front());
    if (m < 0) continue;
    std::vector<double> nombres;
    for (std::size_t k = 1; k < ligne.size(); ++k) {
      if (std::optional<double> v = lireNombre(ligne[k])) nombres.push_back(*v);
    }
    // Values are taken by position: a row with fewer numbers than columns is skipped and extra
    // numbers are ignored.
    if (nombres.size() < colonnes.size()) continue;
    for (std::size_t c = 0; c < colonnes.size(); ++c) {
      double v = nombres[c] * facteurs[c];
      // E.g. 80,5 becomes 0.805.
      if (colonnes[c] == "PR" && v > 1.5) v /= 100;  // a PR above 1.5 is written in per cent
      // The first row found for a month wins, so a later table repeating the months does not
      // overwrite it.
      if (!valeurs[colonnes[c]][m]) valeurs[colonnes[c]][m] = v;
    }
  }
  int moisGlobHor = 0;
  for (int m = 0; m < 12; ++m) moisGlobHor += valeurs["GlobHor"][m] ? 1 : 0;
  // All twelve GlobHor months are required; other columns may have gaps, written as null below.
  if (moisGlobHor < 12) return {{"erreur", INCOMPLET}};

  Json mois = Json::object();
  Json annee = Json::object();
  for (const std::string& c : colonnes) {
    Json serie = Json::array();
    for (int m = 0; m < 12; ++m) serie.push_back(valeurs[c][m] ? Json(*valeurs[c][m]) : Json(nullptr));
    mois[c] = std::move(serie);
    // A yearly value is stored only when the report has a year row for that column.
    if (valeurs[c][ANNEE]) annee[c] = *valeurs[c][ANNEE];
  }
  std::optional<double> kwc = puissanceCrete(lignes);
  return {{"colonnes", colonnes}, {"unites", unites}, {"mois", std::move(mois)}, {"annee", std::move(annee)},
          {"kwc", kwc ? Json(*kwc) : Json(nullptr)}};
}

Json comparerPVsyst(const Json& rapport, const Json& prod) {
  const Json& moisMoteur = champ(prod, "mois");
  // The engine's production must have twelve monthly entries, otherwise nothing is compared.
  if (!moisMoteur.is_array() || moisMoteur.size() != 12) return {{"erreur", LANCEZ_PVSYST}};
  const Json& moisRapport = champ(rapport, "mois");
  const double kwcRapport = nombre(champ(rapport, "kwc"), 0);
  const double kwcMoteur = nombre(champ(prod, "kwc"), 0);
  double facteur = 1;
  // Energies are rescaled only when the peak powers differ by more than 2 %: a 10.5 kWp report
  // against a 10 kWp engine gives facteur 1.05, while 10.1 against 10 leaves 1.
  if (kwcRapport > 0 && kwcMoteur > 0 && std::fabs(kwcRapport / kwcMoteur - 1) > 0.02) facteur = kwcRapport / kwcMoteur;

  Json lignes = Json::array();
  for (const Grandeur& g : GRANDEURS) {
    const Json& serie = champ(moisRapport, g.col);
    // A quantity without a twelve-month series of numbers in the report gives no line at all.
    if (!serie.is_array() || serie.size() != 12) continue;
    std::vector<double> r(12), e(12);
    bool complet = true;
    for (int m = 0; m < 12; ++m) {
      complet = complet && serie[m].is_number();
      r[m] = nombre(serie[m], 0);
      e[m] = nombre(champ(moisMoteur[m], g.cle), 0) * (g.energie ? facteur : 1);
    }
    if (!complet) continue;
    // The report's year row when present, else the sum or mean of its months.
    const double pvsyst = nombre(champ(champ(rapport, "annee"), g.col), valeurAnnuelle(r, g.moyenne));
    // The engine's yearly PR comes from prod.pr when it is a number, else from the mean of the
    // monthly PR.
    const double tessaro = std::string_view(g.cle) == "pr" ? nombre(champ(prod, "pr"), valeurAnnuelle(e, true))
                                                           : valeurAnnuelle(e, g.moyenne);
    Json ecartMois = nullptr;
    // The largest monthly deviation by absolute value is kept with its sign (−4 and +3 give −4);
    // T_Amb keeps a null one.
    if (std::string_view(g.col) != "T_Amb") {
      for (int m = 0; m < 12; ++m) {
        Json d = ecart(e[m], r[m]);
        if (d.is_number() && (ecartMois.is_null() || std::fabs(d.get<double>()) > std::fabs(ecartMois.get<double>()))) ecartMois = d;
      }
    }
    lignes.push_back({{"nom", g.nom}, {"pvsyst", pvsyst}, {"tessaro", tessaro}, {"ecart", ecart(tessaro, pvsyst)},
                      {"ecartMois", ecartMois}, {"col", g.col}});
  }

  auto ligneDe = [&](std::string_view col) -> const Json* {
    for (const Json& l : lignes) {
      if (texte(champ(l, "col")) == col) return &l;
    }
    return nullptr;
  };
  std::string conclusion;
  const Json* ghi = ligneDe("GlobHor");
  const double ecartGhi = ghi ? nombre(champ(*ghi, "ecart"), 0) : 0;
  // A horizontal irradiation gap of 1 % or more replaces the production summary with a weather
  // warning; a missing GlobHor line counts as no gap.
  if (std::fabs(ecartGhi) >= 1) {
    conclusion = "L'irradiation horizontale diffère de " + pourcentSigne(ecartGhi) +
                 " : les deux calculs ne partent pas de la même météo, les écarts de production ne se comparent pas. "
                 "Prenez la météo mensuelle du rapport (bouton « Prendre la météo mensuelle du rapport ») puis "
                 "relancez la comparaison avec le même rapport.";
  } else {
    // E_Grid is preferred, E_Avail taken only without it.
    const Json* production = ligneDe("E_Grid") ? ligneDe("E_Grid") : ligneDe("E_Avail");
    if (production) {
      conclusion = "Écart de production annuelle : " + pourcentSigne(nombre(champ(*production, "ecart"), 0)) +
                   " (objectif ≤ 2 à 3 %) ; plus grand écart mensuel : " +
                   pourcentSigne(nombre(champ(*production, "ecartMois"), 0)) + " (objectif ≤ 5 %). ";
    }
    conclusion += "Pour une comparaison serrée, importez dans les deux logiciels la même série horaire.";
  }
  // The scaling note is added in both branches whenever the energies were rescaled.
  if (facteur != 1) {
    conclusion += " Puissance du rapport : " + nombreFrCourt(kwcRapport, 2) + " kWc contre " + nombreFrCourt(kwcMoteur, 2) +
                  " kWc simulés : les énergies de Tessaro sont multipliées par " + nombreFr(facteur, 3) + " pour comparer.";
  }
  return {{"lignes", std::move(lignes)}, {"mois", moisRapport}, {"conclusion", conclusion},
          {"kwcRapport", kwcRapport > 0 ? Json(kwcRapport) : Json(nullptr)}, {"facteur", facteur}};
}

Json meteoDuRapport(const Json& rapport) {
  const Json& mois = champ(rapport, "mois");
  // Takes the object lireRapport returns; null months count as 0, so only a missing or short
  // GlobHor series is rejected.
  const std::vector<double> globHor = versValeurs(champ(mois, "GlobHor"));
  if (globHor.size() != 12) return {{"erreur", INCOMPLET}};
  Json ghi = Json::array();
  // Daily mean rounded to two decimals, e.g. 155 kWh/m² in January gives 155 ÷ 31 = 5.00.
  for (int m = 0; m < 12; ++m) ghi.push_back(js::round(globHor[m] / MOIS_JOURS[m] * 100) / 100);
  Json meteo = {{"source", "pvsyst"}, {"nom", "Moyennes mensuelles du rapport PVsyst"}, {"ghi", std::move(ghi)}};
  const Json& tAmb = champ(mois, "T_Amb");
  // Temperatures are set only when all twelve T_Amb values are numbers; tmin and tmax are the
  // monthly mean ±5 °C.
  if (tAmb.is_array() && tAmb.size() == 12 && std::all_of(tAmb.begin(), tAmb.end(), [](const Json& v) { return v.is_number(); })) {
    Json t = Json::array(), tmin = Json::array(), tmax = Json::array();
    for (const Json& v : tAmb) {
      const double x = v.get<double>();
      t.push_back(x);
      tmin.push_back(x - 5);
      tmax.push_back(x + 5);
    }
    meteo["t"] = std::move(t);
    meteo["tmin"] = std::move(tmin);
    meteo["tmax"] = std::move(tmax);
  }
  return meteo;
}

namespace {

// The fields of one CSV line into `champs` (its strings reused from line to line), quotes removed, a separator
// inside quotes kept. Returns the number of fields.
std::size_t champsCsv(std::string_view ligne, char separateur, std::vector<std::string>& champs) {
  // Entries of `champs` past the returned count hold stale text of earlier lines and must be
  // ignored; each quote toggles the quoted state and is dropped, and carriage returns are dropped.
  std::size_t n = 1;
  if (champs.empty()) champs.emplace_back();
  champs[0].clear();
  bool cite = false;
  for (char c : ligne) {
    if (c == '"') cite = !cite;
    else if (c == separateur && !cite) {
      if (champs.size() <= n) champs.emplace_back();
      champs[n++].clear();
    } else if (c != '\r') champs[n - 1] += c;
  }
  return n;
}

// A field as a number, the decimal comma accepted (the field is rewritten in place); 0 when it is none.
double valeurCsv(std::string& champ) {
  // Spaces are removed and commas become points, so "1 234,5" reads 1234.5; an empty, non-numeric
  // or infinite field gives 0.
  champ.erase(std::remove(champ.begin(), champ.end(), ' '), champ.end());
  std::replace(champ.begin(), champ.end(), ',', '.');
  char* fin = nullptr;
  const double v = std::strtod(champ.c_str(), &fin);
  return fin != champ.c_str() && std::isfinite(v) ? v : 0;
}

// The enumerators index the arrays of comparerHOMER and must keep the order of lignesMoteur;
// aucune is their count.
enum class Colonne { pv, servie, achat, vente, groupe, gasoil, nonFournie, soc, aucune };

// Tests run in this order and the first match wins, so a header naming both a generator and fuel
// is read as fuel; matching ignores ASCII case.
Colonne colonneHomer(std::string_view entete) {
  const std::string e = minuscules(entete);
  if (contient(e, "state of charge")) return Colonne::soc;
  if (contient(e, "unmet")) return Colonne::nonFournie;
  if (contient(e, "fuel")) return Colonne::gasoil;
  if (contient(e, "grid purchases")) return Colonne::achat;
  if (contient(e, "grid sales")) return Colonne::vente;
  if (contient(e, "load served")) return Colonne::servie;
  if ((contient(e, "generator") || contient(e, "genset")) && contient(e, "output")) return Colonne::groupe;
  if (contient(e, "pv") && (contient(e, "output") || contient(e, "power"))) return Colonne::pv;
  return Colonne::aucune;
}

}  // namespace

Json comparerHOMER(std::string_view csv, const Json& moteur) {
  const Json& prod = champ(moteur, "prod");
  if (!prod.is_object()) return {{"erreur", LANCEZ_HOMER}};
  std::vector<std::string_view> lignes;
  std::size_t debut = 0;
  while (debut < csv.size()) {
    std::size_t fin = csv.find('\n', debut);
    if (fin == std::string_view::npos) fin = csv.size();
    std::string_view l = csv.substr(debut, fin - debut);
    // Blank lines are dropped, and n below counts the data rows after the header.
    if (l.find_first_not_of(" \r\t") != std::string_view::npos) lignes.push_back(l);
    debut = fin + 1;
  }
  const std::size_t n = lignes.empty() ? 0 : lignes.size() - 1;
  // A full year has 8760 hourly rows; fewer than 8000 is taken as an incomplete export.
  if (n < 8000) {
    return {{"erreur", nombreFr(static_cast<double>(n)) +
                           " lignes lues : exportez la série horaire complète de HOMER (Results → Time Series → Export)"}};
  }
  const auto compte = [&](char c) { return std::count(lignes[0].begin(), lignes[0].end(), c); };
  // The separator is whichever of ';' and ',' occurs more in the header, ',' on a tie.
  const char separateur = compte(';') > compte(',') ? ';' : ',';
  std::vector<std::string> entetes;
  // Trimmed to the header's field count so no stale entry is read as a column name.
  entetes.resize(champsCsv(lignes[0], separateur, entetes));

  constexpr int N = static_cast<int>(Colonne::aucune);
  std::array<int, N> indice;
  indice.fill(-1);
  for (std::size_t i = 0; i < entetes.size(); ++i) {
    const Colonne c = colonneHomer(entetes[i]);
    // Only the first header of each kind is used.
    if (c != Colonne::aucune && indice[static_cast<int>(c)] < 0) indice[static_cast<int>(c)] = static_cast<int>(i);
  }
  std::array<double, N> somme{};
  std::vector<std::string> champs;
  for (std::size_t l = 1; l < lignes.size(); ++l) {
    const std::size_t n = champsCsv(lignes[l], separateur, champs);
    for (int c = 0; c < N; ++c) {
      // A short line lacking a column's field adds nothing for that column.
      if (indice[c] >= 0 && static_cast<std::size_t>(indice[c]) < n) somme[c] += valeurCsv(champs[indice[c]]);
    }
  }

  const Json& hyb = champ(moteur, "hyb");
  const Json& t = champ(hyb, "resultat");
  Json socMoyen = nullptr;
  const std::vector<double> soc = versValeurs(champ(hyb, "soc"));
  // Mean state of charge of the engine's series, turned from a fraction into per cent.
  if (!soc.empty()) socMoyen = valeurAnnuelle(soc, true) * 100;
  // Indexed by the Colonne value, so this order must follow the enum.
  const std::pair<const char*, Json> lignesMoteur[N] = {
      {"Production solaire (kWh)", champ(prod, "eGrid")}, {"Consommation servie (kWh)", champ(t, "servie")},
      {"Achats au réseau (kWh)", champ(t, "achat")},      {"Injection (kWh)", champ(t, "vente")},
      {"Production du groupe (kWh)", champ(t, "ge")},     {"Gasoil (L)", champ(t, "litres")},
      {"Énergie non fournie (kWh)", champ(t, "ens")},     {"SOC moyen (%)", socMoyen},
  };
  Json rangs = Json::array();
  Json colonnes = Json::array();
  std::string conclusion;
  for (int c = 0; c < N; ++c) {
    // A recognised column is listed even when the engine has no number for it, but only a numeric
    // engine value gives a comparison line.
    if (indice[c] < 0) continue;
    colonnes.push_back(entetes[indice[c]]);
    if (!lignesMoteur[c].second.is_number()) continue;
    // The state of charge is averaged over the n data rows; the other columns are summed.
    const double homer = static_cast<Colonne>(c) == Colonne::soc ? somme[c] / static_cast<double>(n) : somme[c];
    const double tessaro = lignesMoteur[c].second.get<double>();
    const Json d = ecart(tessaro, homer);
    rangs.push_back({{"nom", lignesMoteur[c].first}, {"homer", homer}, {"tessaro", tessaro}, {"ecart", d}});
    // A solar production gap above 3 % puts a weather and losses warning before the list of
    // columns.
    if (static_cast<Colonne>(c) == Colonne::pv && d.is_number() && std::fabs(d.get<double>()) > 3) {
      conclusion = "La production solaire diffère de " + pourcentSigne(d.get<double>()) +
                   " : les deux logiciels ne partent pas de la même météo ou des mêmes pertes. Importez la même série "
                   "horaire dans les deux avant de comparer la gestion de l'énergie. ";
    }
  }
  std::string noms;
  for (const Json& c : colonnes) noms += (noms.empty() ? "" : ", ") + std::string(texte(c));
  // The conclusion always ends with the recognised HOMER columns.
  conclusion += "Colonnes HOMER reconnues : " + noms + ".";
  return {{"lignes", std::move(rangs)}, {"colonnes", std::move(colonnes)}, {"conclusion", conclusion}};
}

}  // namespace tessaro::validation
