/*
 * Builds the hourly load of a year (8 760 kW values) from a project record, and reads measured
 * profiles from CSV text. profilCharge first derives the critical and priority shares from the
 * needs list. It then takes one of three sources: an imported series, a street-lighting schedule,
 * or a daily shape. The daily shape comes from the needs list or from a built-in type, which may
 * be recognised from words in the project, and is varied day by day with a fixed-seed generator.
 * Finally it totals energy and peak.
 */
#include "hybride/charge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commun/js.h"

namespace tessaro::hybride {

// Each type holds a key, a name, 24 hourly fractions of its peak and two weekend factors.
// anneeDeForme applies the first factor to Saturdays and the second to Sundays. The first entry is
// the fallback when no type is recognised.
const std::array<TypeCharge, 9> TYPES = {{
    {"banque", "Agence bancaire",
     {.3, .3, .3, .3, .3, .3, .35, .6, .95, 1, 1, 1, 1, .95, 1, 1, .9, .6, .35, .3, .3, .3, .3, .3}, {.55, .35}},
    {"ecole", "École",
     {.08, .08, .08, .08, .08, .08, .15, .7, .95, 1, 1, .9, .6, .85, .9, .7, .3, .15, .12, .1, .1, .08, .08, .08},
     {.2, .12}},
    {"hopital", "Hôpital / centre de santé",
     {.55, .52, .5, .5, .52, .58, .7, .85, .95, 1, 1, .98, .95, .95, .95, .92, .88, .85, .82, .78, .72, .66, .6, .57},
     {.9, .85}},
    {"telecom", "Site télécom",
     {.95, .95, .95, .95, .95, .95, .96, .97, .98, 1, 1, 1, 1, 1, 1, 1, .99, .98, .97, .96, .96, .95, .95, .95}, {1, 1}},
    {"maison", "Maison",
     {.2, .18, .17, .17, .2, .35, .55, .45, .3, .28, .28, .3, .35, .3, .28, .3, .4, .65, .95, 1, .9, .7, .45, .28},
     {1.1, 1.1}},
    {"bureau", "Bureau / commerce",
     {.15, .15, .15, .15, .15, .15, .2, .55, .9, 1, 1, 1, .9, .95, 1, .95, .8, .45, .25, .2, .18, .15, .15, .15},
     {.5, .2}},
    {"usine", "Atelier / usine (1 poste)",
     {.15, .15, .15, .15, .15, .2, .6, .95, 1, 1, 1, .9, .7, .95, 1, 1, .9, .5, .25, .2, .18, .15, .15, .15},
     {.6, .15}},
    {"eclairage", "Éclairage de nuit (lampadaires)",
     {1, 1, 1, 1, 1, 1, .2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, {1, 1}},
    {"pompage", "Pompage au fil du soleil",
     {0, 0, 0, 0, 0, 0, .1, .5, .85, 1, 1, 1, 1, 1, 1, .9, .55, .1, 0, 0, 0, 0, 0, 0}, {1, 1}},
}};

// Returns nullptr for an unknown key, including the empty string that typeReconnu gives when
// nothing matches.
const TypeCharge* typeDeCle(std::string_view cle) {
  for (const TypeCharge& t : TYPES)
    if (t.cle == cle) return &t;
  return nullptr;
}

Json typesJson() {
  Json j = Json::array();
  for (const TypeCharge& t : TYPES) {
    Json h = Json::array();
    for (double x : t.heures) h.push_back(x);
    j.push_back({{"cle", t.cle}, {"nom", t.nom}, {"h", std::move(h)}, {"we", {t.weekend[0], t.weekend[1]}}});
  }
  return j;
}

namespace {

const Json& reglages(const Json& projet) { return champ(projet, "hybride"); }

// A line is critical when its class is "critique" or when its `critique` flag is true.
bool estCritique(const Json& ligne) {
  return texte(champ(ligne, "classe")) == "critique" || booleen(champ(ligne, "critique"), false);
}

// Watts × quantity × hours, with quantity defaulting to 1. A line missing `w` or `h` weighs 0.
// This value is used only as a relative weight in parts.
double energieLigne(const Json& l) {
  return nombre(champ(l, "w"), 0) * nombre(champ(l, "qte"), 1) * nombre(champ(l, "h"), 0);
}

// Lower case for ASCII and the accented capitals of Latin-1 (UTF-8 C3 80–9E).
std::string minuscules(std::string_view s) {
  std::string r(s);
  for (std::size_t i = 0; i < r.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(r[i]);
    if (c >= 'A' && c <= 'Z') r[i] = static_cast<char>(c + 32);
    // A C3 lead byte followed by 80–9E is an accented capital. Adding 0x20 to the second byte
    // gives the lower case, so "É" (C3 89) becomes "é" (C3 A9). 0x97 is the multiplication sign
    // and is left alone. The second byte is then skipped.
    if (c == 0xC3 && i + 1 < r.size()) {
      const unsigned char d = static_cast<unsigned char>(r[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) r[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    }
  }
  return r;
}

// Plain substring search, so a short word such as "bts" also matches inside longer words.
bool contientUn(const std::string& s, std::initializer_list<std::string_view> mots) {
  for (std::string_view m : mots)
    if (s.find(m) != std::string::npos) return true;
  return false;
}

// An array with more than 8 760 entries is accepted. Only the first 8 760 are read.
bool aUnProfilImporte(const Json& projet) {
  const Json& p = champ(reglages(projet), "profilImporte");
  return p.is_array() && p.size() >= HEURES;
}

// Fills `heures` of the 24 with `duree` hours of power p, one full hour at a time, the last partial.
void remplir(std::array<double, 24>& jour, std::initializer_list<int> heures, double duree, double p) {
  for (int h : heures) {
    if (duree <= 0) return;
    const double part = std::min(1.0, duree);
    jour[h] += p * part;
    duree -= part;
  }
}

// One day of a shape with its variation: the day factor, then the 24 hour factors.
void anneeDeForme(const std::array<double, 24>& forme, const std::array<double, 2>& weekend, ProfilCharge& p) {
  // The fixed seed makes every call give the same profile for the same shape.
  js::Mulberry32 alea(4242);
  for (int j = 0; j < 365; ++j) {
    const int semaine = j % 7;  // 1 January 2023 is a Sunday
    const double we = semaine == 6 ? weekend[0] : semaine == 0 ? weekend[1] : 1;
    // The day factor varies by ±8 % and each hour by a further ±3 %. `p.kw` must already hold 8
    // 760 values, since 365 × 24 are written.
    const double fj = 1 + (alea.suivant() - 0.5) * 0.16;
    for (int h = 0; h < 24; ++h) {
      const double fh = 1 + (alea.suivant() - 0.5) * 0.06;
      p.kw[j * 24 + h] = forme[h] * we * fj * fh;
    }
  }
}

// Power is lamps × watts × poles / 1000. For example, 2 × 40 W × 10 gives 0.8 kW. Lighting starts
// at the floor of the start hour and wraps past midnight: start 18 and 12 h fills 18–23 and 0–5.
// Every day is the same, and the whole load counts as critical.
void eclairage(const Json& projet, ProfilCharge& p) {
  const Json& l = champ(projet, "lampadaire");
  const double w = nombre(champ(l, "w"), 40);
  const double nb = nombre(champ(l, "nb"), 1);
  const double lampes = nombre(champ(l, "lampes"), 1);
  const double duree = std::clamp(nombre(champ(l, "h"), 12), 0.0, 24.0);
  const double debut = nombre(champ(reglages(projet), "debutEclairage"), 18);
  const double kw = lampes * w * nb / 1000;
  std::array<double, 24> jour{};
  const int d0 = static_cast<int>(std::floor(debut));
  double reste = duree;
  for (int i = 0; i < 24 && reste > 0; ++i) {
    const double part = std::min(1.0, reste);
    jour[((d0 + i) % 24 + 24) % 24] += kw * part;
    reste -= part;
  }
  for (int k = 0; k < HEURES; ++k) p.kw[k] = jour[k % 24];
  p.src = "éclairage : " + js::nombreFrCourt(nb) + " × " + js::nombreFrCourt(w) + " W, " + js::nombreFrCourt(duree) +
          " h par nuit à partir de " + js::nombreFrCourt(debut) + " h";
  p.parts = {1, 0};
}

void forme(const Json& projet, ProfilCharge& p) {
  const Json& besoins = champ(projet, "besoins");
  const std::string cle = typeReconnu(projet);
  const TypeCharge* type = typeDeCle(cle);
  const bool avecBesoins = besoins.is_array() && !besoins.empty();
  std::array<double, 24> jour{};
  std::array<double, 2> weekend{1, 1};
  if (avecBesoins) {
    jour = profilBesoins(besoins);
    if (type) weekend = type->weekend;
    p.src = "onglet Besoins (puissance × heures), variation de ±8 % d'un jour à l'autre";
  } else {
    if (!type) type = &TYPES[0];
    weekend = type->weekend;
    const double msKw = nombre(champ(projet, "msKw"), 0);
    const bool cahier = msKw > 0 && champ(projet, "autonomieH").is_number();
    const double pointe = msKw > 0 ? msKw : 10;
    for (int h = 0; h < 24; ++h) jour[h] = (cahier ? std::max(0.3, type->heures[h]) : type->heures[h]) * pointe;
    p.src = cahier ? "cahier des charges : " + js::nombreFrCourt(msKw) + " kW en journée, 30 % la nuit (profil « " +
                         std::string(type->nom) + " »)"
                   : "profil type « " + std::string(type->nom) + " », pointe " + js::nombreFrCourt(pointe) + " kW";
  }
  anneeDeForme(jour, weekend, p);
}

}  // namespace

// Needs lines are weighed by energy. A line that is not critical counts as priority unless its
// `prio` is false. Shares entered in the hybrid settings are percentages, so 40 gives 0.4. With no
// needs and no entry both shares are 0.4.
Parts parts(const Json& projet) {
  const Json& h = reglages(projet);
  const Json& besoins = champ(projet, "besoins");
  double total = 0, crit = 0, prio = 0;
  for (const Json& l : besoins.is_array() ? besoins : Json::array()) {
    const double e = energieLigne(l);
    total += e;
    if (estCritique(l)) crit += e;
    else if (booleen(champ(l, "prio"), true)) prio += e;
  }
  const bool critSaisi = champ(h, "partCritique").is_number();
  const bool prioSaisi = champ(h, "partPrioritaire").is_number();
  Parts p;
  p.critique = critSaisi ? nombre(champ(h, "partCritique"), 40) / 100 : total > 0 ? crit / total : 0.4;
  p.prioritaire = prioSaisi ? nombre(champ(h, "partPrioritaire"), 40) / 100 : total > 0 ? prio / total : 0.4;
  // Example: priority 0.8 and no critical line gives critical min(0.8, 0.5) × 0.6 = 0.3, leaving
  // priority at 0.5.
  if (!critSaisi && total > 0 && crit <= 0) {
    // Loads without any marked critical: part of the priority loads is taken as critical.
    p.critique = std::min(p.prioritaire, 0.5) * 0.6;
    p.prioritaire -= p.critique;
  }
  // The priority share is shrunk so the two never exceed 1: entries of 70 and 50 give 0.7 and 0.3.
  if (p.critique + p.prioritaire > 1) p.prioritaire = 1 - p.critique;
  p.critique = std::clamp(p.critique, 0.0, 1.0);
  p.prioritaire = std::clamp(p.prioritaire, 0.0, 1.0);
  return p;
}

// A known profile key in the settings wins, then a pumping system. After that, the lower-cased
// name, client and building use are searched, and the order of the tests decides ties: a name
// containing both "agence" and "école" gives "banque".
std::string typeReconnu(const Json& projet) {
  const std::string_view choisi = texte(champ(reglages(projet), "profil"));
  if (typeDeCle(choisi)) return std::string(choisi);
  if (texte(champ(projet, "systeme")) == "pompage") return "pompage";
  const std::string s = minuscules(std::string(texte(champ(projet, "nom"))) + " " +
                                   std::string(texte(champ(projet, "client"))) + " " +
                                   std::string(texte(champ(champ(projet, "batiment"), "usage"))));
  if (contientUn(s, {"banque", "agence", "bank"})) return "banque";
  if (contientUn(s, {"école", "ecole", "school", "lycée"})) return "ecole";
  if (contientUn(s, {"hôpital", "hopital", "santé", "clinique"})) return "hopital";
  if (contientUn(s, {"télécom", "telecom", "bts", "antenne"})) return "telecom";
  if (contientUn(s, {"usine", "atelier"})) return "usine";
  return "";
}

// Power per line is watts × quantity / 1000. Lines with power or hours that are not positive,
// including NaN, are skipped, and 24 h or more is spread over the whole day. Otherwise the night
// share (default 0.5) fills hours from 18:00 onwards and the rest fills from 08:00. For example,
// 100 W for 4 h gives 0.1 kW at 18, 19, 8 and 9. Hours beyond the 13 night or 11 day slots are
// lost.
std::array<double, 24> profilBesoins(const Json& besoins) {
  std::array<double, 24> jour{};
  for (const Json& l : besoins.is_array() ? besoins : Json::array()) {
    const double kw = nombre(champ(l, "w"), 0) * nombre(champ(l, "qte"), 1) / 1000;
    const double h = nombre(champ(l, "h"), 0);
    if (!(kw > 0) || !(h > 0)) continue;
    if (h >= 24) {
      for (double& x : jour) x += kw;
      continue;
    }
    const double nuit = std::clamp(nombre(champ(l, "nuit"), 0.5), 0.0, 1.0);
    remplir(jour, {18, 19, 20, 21, 22, 23, 0, 1, 2, 3, 4, 5, 6}, h * nuit, kw);
    remplir(jour, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 7}, h * (1 - nuit), kw);
  }
  return jour;
}

// The shares are set before the source is chosen, and lighting then overrides them. Summing hourly
// kW gives kWh, since each value covers one hour.
void profilCharge(const Json& projet, ProfilCharge& p) {
  p.kw.assign(HEURES, 0.0);
  p.parts = parts(projet);
  if (aUnProfilImporte(projet)) {
    const Json& v = champ(reglages(projet), "profilImporte");
    for (int k = 0; k < HEURES; ++k) p.kw[k] = std::max(0.0, nombre(v[k], 0));
    const std::string_view nom = texte(champ(reglages(projet), "profilNom"));
    p.src = "profil importé (" + std::string(nom.empty() ? "CSV" : nom) + ")";
  } else if (texte(champ(projet, "systeme")) == "lampadaire") {
    eclairage(projet, p);
  } else {
    forme(projet, p);
  }
  p.energie = 0;
  p.pointe = 0;
  for (double x : p.kw) {
    p.energie += x;
    p.pointe = std::max(p.pointe, x);
  }
}

Json ecrireProfil(const ProfilCharge& p, bool avecSerie) {
  Json j{{"src", p.src},
         {"energie", p.energie},
         {"pointe", p.pointe},
         {"partCritique", p.parts.critique},
         {"partPrioritaire", p.parts.prioritaire}};
  if (avecSerie) j["kw"] = Json(p.kw);
  return j;
}

namespace {

// The last number of a line: fields split by ";" or tab (a comma there is a decimal comma); a line
// with neither splits on commas, unless it is one number written with a decimal comma ("1,5").
bool dernierNombre(std::string_view ligne, double& valeur) {
  const bool separateurs = ligne.find_first_of(";\t") != std::string_view::npos;
  std::string_view champ = ligne;
  if (separateurs) {
    champ = ligne.substr(ligne.find_last_of(";\t") + 1);
  } else if (ligne.find(',') != std::string_view::npos) {
    const bool unSeulNombreDecimal = ligne.find(',') == ligne.rfind(',') &&
                                     ligne.find_first_not_of("0123456789,-+ \r") == std::string_view::npos;
    if (!unSeulNombreDecimal) champ = ligne.substr(ligne.rfind(',') + 1);
  }
  std::string t;
  for (char c : champ) {
    if (c == ' ' || c == '\r' || c == '"') continue;
    t.push_back(c == ',' ? '.' : c);
  }
  if (t.empty()) return false;
  char* fin = nullptr;
  valeur = std::strtod(t.c_str(), &fin);
  return fin == t.c_str() + t.size() && std::isfinite(valeur);
}

}  // namespace

bool importerProfil(std::string_view texte, std::vector<double>& kw, std::string& erreur) {
  std::vector<double> lues;
  std::size_t debut = 0;
  // Using `<=` also reads the piece after a final newline, which is empty and so yields no value.
  while (debut <= texte.size()) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    double v = 0;
    if (dernierNombre(texte.substr(debut, fin - debut), v)) lues.push_back(v);
    debut = fin + 1;
  }
  const std::size_t n = lues.size();
  // 35 000 values or more are taken as quarter hours and averaged four at a time, with any
  // remainder dropped. A leap year's 35 136 becomes 8 784.
  if (n >= 35000) {
    std::vector<double> heures(n / 4);
    for (std::size_t h = 0; h < heures.size(); ++h)
      heures[h] = (lues[4 * h] + lues[4 * h + 1] + lues[4 * h + 2] + lues[4 * h + 3]) / 4;
    lues = std::move(heures);
  }
  // An 8 784-hour leap year loses 29 February, the 24 hours from index 1 416.
  if (lues.size() == 8784) lues.erase(lues.begin() + 59 * 24, lues.begin() + 60 * 24);
  if (lues.size() < static_cast<std::size_t>(HEURES)) {
    // The count reported is the number read before any averaging.
    erreur = std::to_string(n) + " valeurs lues : il en faut 8 760 (horaires) ou 35 040 (15 min)";
    return false;
  }
  // Values past the first 8 760 are ignored.
  kw.assign(lues.begin(), lues.begin() + HEURES);
  return true;
}

}  // namespace tessaro::hybride
