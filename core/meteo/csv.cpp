#include "meteo/csv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "commun/js.h"
#include "commun/maths.h"
#include "meteo/calendrier.h"
#include "meteo/dates.h"

namespace tessaro::meteo {

namespace {

constexpr int lignesPourSeparateur = 30;
constexpr int lignesPourEntete = 80;
constexpr int lignesQuartHoraires = 35000;  // from this count on, undated rows are quarter-hours
constexpr double partDateeMin = 0.9;        // share of dated rows above which rows are placed by date
constexpr int heuresManquantesMax = 360;    // 15 days
constexpr double maximumEnKilowatts = 1.6;  // below it, the irradiance is taken as kW/m²
constexpr double temperatureParDefaut = 25; // [°C]
constexpr double ventParDefaut = 1;         // [m/s]
constexpr double marqueurAbsent = -900;     // values at or below it mark a missing measurement

const char* const messageSansRayonnement =
    "colonne du rayonnement introuvable (en-tête attendu : GHI, GlobHor, G(h), ou GPI / POA pour une "
    "mesure sur plan incliné)";

// ---- Lines and cells ----

std::vector<std::string_view> lignesAvecContenu(std::string_view texte) {
  std::vector<std::string_view> lignes;
  std::size_t debut = 0;
  while (debut <= texte.size()) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    std::string_view ligne = texte.substr(debut, fin - debut);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    if (ligne.find_first_not_of(" \t;,") != std::string_view::npos) lignes.push_back(ligne);
    debut = fin + 1;
  }
  return lignes;
}

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Commas of a line that can separate cells: on a line that also holds ";" or a tab, a comma between two
// digits is a decimal comma (the European form "12,5;25,3"), not a separator.
std::size_t virgulesSeparatrices(std::string_view ligne) {
  const bool autreSeparateur = ligne.find_first_of(";\t") != std::string_view::npos;
  std::size_t n = 0;
  for (std::size_t i = 0; i < ligne.size(); ++i) {
    if (ligne[i] != ',') continue;
    const bool decimale = autreSeparateur && i > 0 && i + 1 < ligne.size() && chiffre(ligne[i - 1]) && chiffre(ligne[i + 1]);
    if (!decimale) ++n;
  }
  return n;
}

// The separator that occurs most in the first lines: ";", tab or "," (decimal commas not counted).
char choisirSeparateur(const std::vector<std::string_view>& lignes) {
  const char candidats[] = {';', '\t', ','};
  std::size_t comptes[3] = {0, 0, 0};
  const std::size_t n = std::min<std::size_t>(lignes.size(), lignesPourSeparateur);
  for (std::size_t i = 0; i < n; ++i) {
    for (int c = 0; c < 2; ++c) comptes[c] += static_cast<std::size_t>(std::count(lignes[i].begin(), lignes[i].end(), candidats[c]));
    comptes[2] += virgulesSeparatrices(lignes[i]);
  }
  int meilleur = 0;
  for (int c = 1; c < 3; ++c)
    if (comptes[c] > comptes[meilleur]) meilleur = c;
  return candidats[meilleur];
}

// Splits a line at the separator, a quoted cell keeping its separators.
void decouper(std::string_view ligne, char separateur, std::vector<std::string_view>& cellules) {
  cellules.clear();
  std::size_t debut = 0;
  bool entreGuillemets = false;
  for (std::size_t i = 0; i < ligne.size(); ++i) {
    if (ligne[i] == '"') entreGuillemets = !entreGuillemets;
    if (ligne[i] == separateur && !entreGuillemets) {
      cellules.push_back(ligne.substr(debut, i - debut));
      debut = i + 1;
    }
  }
  cellules.push_back(ligne.substr(debut));
}

// ---- Header ----

struct Entete {
  std::size_t ligne = 0;
  Colonnes colonnes;
  bool trouvee = false;
};

// The first line with a global or plane-of-array column; failing that, the first with a cell that
// names a radiation of some kind.
Entete trouverEntete(const std::vector<std::string_view>& lignes, char separateur) {
  std::vector<std::string_view> cellules;
  const std::size_t n = std::min<std::size_t>(lignes.size(), lignesPourEntete);
  for (const bool generique : {false, true}) {
    for (std::size_t i = 0; i < n; ++i) {
      decouper(lignes[i], separateur, cellules);
      Colonnes c = reconnaitreColonnes(cellules, generique);
      if (c.rayonnementTrouve()) return {i, std::move(c), true};
    }
  }
  return {};
}

// ---- Rows ----

struct Ligne {
  double rayonnement = 0;
  double dhi = NAN;
  double dni = NAN;
  double ta = temperatureParDefaut;
  double ws = ventParDefaut;
  DateLue date;
};

double mesureOuAbsente(const std::vector<std::string_view>& cellules, int indice, double defaut) {
  if (indice < 0 || static_cast<std::size_t>(indice) >= cellules.size()) return defaut;
  return lireMesure(cellules[static_cast<std::size_t>(indice)]).value_or(defaut);
}

// The time stamp of a row: its date cell, with the time cell that directly follows it.
DateLue dateDeLaLigne(const std::vector<std::string_view>& cellules, int indice, std::string& tampon) {
  if (indice < 0 || static_cast<std::size_t>(indice) >= cellules.size()) return {};
  const std::size_t i = static_cast<std::size_t>(indice);
  tampon.assign(nettoyerCellule(cellules[i]));
  if (i + 1 < cellules.size() && estHeureSeule(nettoyerCellule(cellules[i + 1]))) {
    tampon += ' ';
    tampon += nettoyerCellule(cellules[i + 1]);
  }
  return analyserDate(tampon);
}

std::vector<Ligne> lireLignes(const std::vector<std::string_view>& lignes, char separateur, const Entete& entete) {
  const Colonnes& c = entete.colonnes;
  const int colonneRayonnement = c[c.rayonnement()];
  std::vector<Ligne> lues;
  lues.reserve(lignes.size() - entete.ligne);
  std::vector<std::string_view> cellules;
  std::string tampon;
  for (std::size_t i = entete.ligne + 1; i < lignes.size(); ++i) {
    decouper(lignes[i], separateur, cellules);
    if (cellules.size() < 2) continue;
    const double rayonnement = mesureOuAbsente(cellules, colonneRayonnement, NAN);
    if (std::isnan(rayonnement)) continue;
    Ligne l;
    l.rayonnement = rayonnement;
    l.dhi = mesureOuAbsente(cellules, c[Grandeur::Dhi], NAN);
    l.dni = mesureOuAbsente(cellules, c[Grandeur::Dni], NAN);
    l.ta = mesureOuAbsente(cellules, c[Grandeur::Ta], temperatureParDefaut);
    l.ws = mesureOuAbsente(cellules, c[Grandeur::Ws], ventParDefaut);
    l.date = dateDeLaLigne(cellules, c[Grandeur::Dates], tampon);
    lues.push_back(l);
  }
  return lues;
}

// Whether a comma-separated file splits decimal commas: most of its first data rows hold more cells than
// its header, each extra cell being digits.
bool virgulesDecimalesCoupees(const std::vector<std::string_view>& lignes, char separateur, const Entete& entete) {
  if (separateur != ',') return false;
  std::vector<std::string_view> cellules;
  decouper(lignes[entete.ligne], separateur, cellules);
  const std::size_t colonnes = cellules.size();
  int examinees = 0, coupees = 0;
  for (std::size_t i = entete.ligne + 1; i < lignes.size() && examinees < lignesPourSeparateur; ++i, ++examinees) {
    decouper(lignes[i], separateur, cellules);
    const std::string_view derniere = nettoyerCellule(cellules.back());
    if (cellules.size() > colonnes && !derniere.empty() && chiffre(derniere[0])) ++coupees;
  }
  return examinees > 0 && 2 * coupees > examinees;
}

// ---- Dates ----

OrdreDate choisirOrdre(const std::vector<Ligne>& lignes, std::vector<std::string>& notes) {
  DetecteurOrdre detecteur;
  for (const Ligne& l : lignes) detecteur.voir(l.date);
  return detecteur.ordre(notes);
}

bool auMoinsUneDate(const Ligne& l) { return l.date.forme != FormeDate::Aucune; }

// The convention asked for; without one, stamps that run to 24:00 mark the end of their interval.
Convention choisirConvention(const OptionsImport& options, const std::vector<Ligne>& lignes, bool avecDates,
                             std::vector<std::string>& notes) {
  if (options.convention) return *options.convention;
  if (!avecDates) return Convention::Debut;
  const bool vingtQuatre = std::any_of(lignes.begin(), lignes.end(), [](const Ligne& l) {
    return l.date.forme != FormeDate::Aucune && l.date.heure == 24;
  });
  if (!vingtQuatre) return Convention::Debut;
  notes.push_back("Heures notées de 01:00 à 24:00 : chaque valeur est rangée dans l'heure qui s'achève à son horodatage.");
  return Convention::Fin;
}

// ---- Hours ----

// Sums and counts per hour of one quantity; several values in one hour are averaged.
struct Cumul {
  std::vector<double> somme = std::vector<double>(HEURES_AN, 0.0);
  std::vector<int> nombre = std::vector<int>(HEURES_AN, 0);

  void ajouter(int heure, double valeur) {
    if (std::isnan(valeur)) return;
    somme[heure] += valeur;
    nombre[heure] += 1;
  }
  int manquantes() const { return static_cast<int>(std::count(nombre.begin(), nombre.end(), 0)); }
};

struct Cumuls {
  Cumul rayonnement, dhi, dni, ta, ws;

  void ajouter(int heure, const Ligne& l, double facteur) {
    rayonnement.ajouter(heure, l.rayonnement * facteur);
    dhi.ajouter(heure, l.dhi * facteur);
    dni.ajouter(heure, l.dni * facteur);
    ta.ajouter(heure, l.ta);
    ws.ajouter(heure, l.ws);
  }
};

// The hour index of a dated row, or −1 when its date has none; `horsAnnee` counts rows past the year.
int indiceDate(const Ligne& l, OrdreDate ordre, Convention convention, int& horsAnnee) {
  const std::optional<double> heure = heureDeLAnnee(l.date, ordre);
  if (!heure) return -1;
  const bool surLHeure = l.date.minute == 0 && l.date.seconde == 0;
  long indice = static_cast<long>(std::floor(*heure));
  if (convention == Convention::Fin && surLHeure) indice -= 1;
  if (indice < 0) indice += HEURES_AN;
  if (indice >= HEURES_AN) {
    ++horsAnnee;
    return -1;
  }
  return static_cast<int>(indice);
}

// Each missing hour takes the straight line between its nearest known neighbours, the one neighbour
// it has, or `defaut` when the whole year is missing. Rounded to `decimales`.
std::vector<double> completer(const Cumul& c, double defaut, int decimales, double minimum) {
  std::vector<double> v(HEURES_AN, defaut);
  int precedent = -1;
  for (int h = 0; h < HEURES_AN; ++h) {
    if (c.nombre[h] == 0) continue;
    v[h] = c.somme[h] / c.nombre[h];
    const int debutTrou = precedent + 1;
    for (int i = debutTrou; i < h; ++i) {
      v[i] = precedent < 0 ? v[h] : v[precedent] + (v[h] - v[precedent]) * (i - precedent) / (h - precedent);
    }
    precedent = h;
  }
  if (precedent >= 0)
    for (int i = precedent + 1; i < HEURES_AN; ++i) v[i] = v[precedent];
  const double echelle = maths::pow(10.0, decimales);
  for (double& x : v) x = js::round(std::max(minimum, x) * echelle) / echelle;
  return v;
}

double facteurDesUnites(const OptionsImport& options, const std::vector<Ligne>& lignes) {
  if (options.facteur > 0) return options.facteur;
  double maximum = -INFINITY;
  for (const Ligne& l : lignes) maximum = std::max(maximum, l.rayonnement);
  return maximum < maximumEnKilowatts ? 1000 : 1;
}

double milieuSansDates(Convention c) {
  switch (c) {
    case Convention::Milieu: return 0;
    case Convention::Fin: return -MILIEU_HEURE;
    case Convention::Debut: break;
  }
  return MILIEU_HEURE;
}

}  // namespace

std::optional<double> lireMesure(std::string_view cellule) {
  const std::string_view c = nettoyerCellule(cellule);
  char tampon[64];
  if (c.empty() || c.size() >= sizeof tampon) return std::nullopt;
  std::memcpy(tampon, c.data(), c.size());
  tampon[c.size()] = '\0';
  std::replace(tampon, tampon + c.size(), ',', '.');
  char* fin = nullptr;
  const double x = std::strtod(tampon, &fin);
  if (fin != tampon + c.size() || !std::isfinite(x) || x <= marqueurAbsent) return std::nullopt;
  return x;
}

SerieImportee importerCSV(std::string_view texte, const OptionsImport& options) {
  SerieImportee s;
  const std::vector<std::string_view> lignes = lignesAvecContenu(texte);
  const char separateur = choisirSeparateur(lignes);
  const Entete entete = trouverEntete(lignes, separateur);
  if (!entete.trouvee) {
    s.erreur = messageSansRayonnement;
    return s;
  }
  s.colonnes = entete.colonnes;
  s.plan = !s.colonnes.aLe(Grandeur::Ghi);

  const std::vector<Ligne> lues = lireLignes(lignes, separateur, entete);
  if (virgulesDecimalesCoupees(lignes, separateur, entete))
    s.notes.push_back("Des nombres à virgule décimale semblent coupés en deux colonnes par le séparateur « , » : "
                      "leurs décimales n'ont pas été lues. Enregistrez le fichier avec le séparateur « ; » ou des "
                      "points décimaux.");
  const int n = static_cast<int>(lues.size());
  const auto datees = std::count_if(lues.begin(), lues.end(), auMoinsUneDate);
  const bool avecDates = n > 0 && datees > partDateeMin * n;
  const bool quartHoraire = !avecDates && n >= lignesQuartHoraires;
  if (!avecDates && !quartHoraire && n < HEURES_AN) {
    s.erreur = std::to_string(n) +
               " valeurs lues : il en faut une année (8 760 valeurs horaires ou 35 040 au quart d'heure), ou une "
               "colonne de dates";
    return s;
  }

  const double facteur = facteurDesUnites(options, lues);
  const Convention convention = choisirConvention(options, lues, avecDates, s.notes);
  const OrdreDate ordre = avecDates ? choisirOrdre(lues, s.notes) : OrdreDate::JourMois;
  Cumuls cumuls;
  int horsAnnee = 0;
  for (int i = 0; i < n; ++i) {
    int heure = -1;
    if (avecDates) {
      heure = indiceDate(lues[i], ordre, convention, horsAnnee);
    } else {
      heure = quartHoraire ? i / 4 : i;
      if (heure >= HEURES_AN) ++horsAnnee;
    }
    if (heure >= 0 && heure < HEURES_AN) cumuls.ajouter(heure, lues[i], facteur);
  }

  const int manquantes = cumuls.rayonnement.manquantes();
  if (manquantes > heuresManquantesMax) {
    s.erreur = std::to_string(manquantes) +
               " heures manquantes dans le fichier (plus de 15 jours) : complétez-le ou prenez l'année type PVGIS";
    return s;
  }

  s.rayonnement = completer(cumuls.rayonnement, 0, 0, 0);
  if (s.colonnes.aLe(Grandeur::Dhi)) s.dhi = completer(cumuls.dhi, 0, 0, 0);
  if (s.colonnes.aLe(Grandeur::Dni)) s.dni = completer(cumuls.dni, 0, 0, 0);
  s.ta = completer(cumuls.ta, temperatureParDefaut, 1, -INFINITY);
  s.ws = completer(cumuls.ws, ventParDefaut, 1, 0);

  s.src = options.nom.empty() ? "import CSV" : "import CSV (" + options.nom + ")";
  s.t0 = T0 - options.decalageUTC * 3600;
  s.tzIndex = options.decalageUTC;
  s.mid = avecDates ? MILIEU_HEURE : milieuSansDates(convention);
  s.planIncl = options.planIncl;
  s.planAz = options.planAz;
  s.controle = {n, avecDates, manquantes, horsAnnee, facteur};
  return s;
}

}  // namespace tessaro::meteo
