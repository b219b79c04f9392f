#include "meteo/choix.h"

#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "appel/table.h"
#include "commun/js.h"
#include "commun/objet.h"
#include "irradiance/inverse.h"
#include "meteo/calendrier.h"
#include "meteo/synthetique.h"
#include "meteo/tableaux.h"

namespace tessaro::meteo {

namespace {

constexpr double inclinaisonPlanParDefaut = 30;  // [°]
constexpr double temperatureParDefaut = 25;      // [°C]
constexpr double ventParDefaut = 1;              // [m/s]
constexpr std::size_t conversionsRetenues = 4;

struct Site {
  double lat = NAN;
  double lon = NAN;
  bool aDesCoordonnees() const { return std::isfinite(lat) && std::isfinite(lon); }
};

Site siteDuProjet(const Json& projet) {
  const Json& site = champ(projet, "site");
  const Json& meteo = champ(projet, "meteo");
  return {nombre(champ(site, "lat"), nombre(champ(meteo, "lat"), NAN)),
          nombre(champ(site, "lon"), nombre(champ(meteo, "lon"), NAN))};
}

// The stored series the project points to, or null.
const Json& serieRetenue(const Json& projet, const Json& enCache) {
  static const Json aucune;
  const Json& meteo = champ(projet, "meteo");
  const Json& horaire = champ(meteo, "horaire");
  if (horaire.is_object()) return horaire;
  const bool auto_ = booleen(champ(meteo, "serieAuto"), true);
  if (auto_ && siteDuProjet(projet).aDesCoordonnees() && enCache.is_object()) return enCache;
  return aucune;
}

// Reverse transpositions already made, by site, plane, the 4001st value and the length: an explicit
// cache, so that every recalculation of a project with a plane-of-array year does not redo them.
class MemoireConversions {
 public:
  const std::vector<double>& obtenir(const irradiance::MesurePlan& mesure, const Site& site) {
    std::string cle = cleDe(mesure, site);
    for (const auto& [c, ghi] : entrees_)
      if (c == cle) return ghi;
    if (entrees_.size() >= conversionsRetenues) entrees_.pop_front();
    entrees_.emplace_back(std::move(cle), irradiance::ghiDepuisPlan(mesure, {site.lat, site.lon, 0}));
    return entrees_.back().second;
  }

 private:
  static std::string cleDe(const irradiance::MesurePlan& m, const Site& s) {
    std::string cle;
    for (const double x : {s.lat, s.lon, m.incl, m.az, m.poa.size() > 4000 ? m.poa[4000] : NAN,
                           static_cast<double>(m.poa.size()), m.t0, m.mid}) {
      js::ajouterNombre(x, cle);
      cle += '|';
    }
    return cle;
  }
  std::deque<std::pair<std::string, std::vector<double>>> entrees_;
};

MemoireConversions& conversions() {
  static MemoireConversions memoire;
  return memoire;
}

// The global horizontal of a plane-of-array year, or empty when it has no full year of poa.
std::vector<double> globalDepuisLePlan(const Json& serie, const Site& site, double& inclinaison) {
  irradiance::MesurePlan mesure = irradiance::lireMesurePlan(serie);
  if (static_cast<int>(mesure.poa.size()) != HEURES_AN || !site.aDesCoordonnees()) return {};
  mesure.incl = nombre(champ(serie, "planIncl"), inclinaisonPlanParDefaut);
  inclinaison = mesure.incl;
  return conversions().obtenir(mesure, site);
}

Json tableauOuDefaut(const Json& valeur, double defaut) {
  std::vector<double> v;
  if (!lireTableau(valeur, HEURES_AN, v, defaut)) v.assign(HEURES_AN, defaut);
  return tableauJson(v);
}

Json tableauOuNul(const Json& valeur) {
  std::vector<double> v;
  return lireTableau(valeur, HEURES_AN, v) ? tableauJson(v) : Json();
}

void ajouterDonneesDuSite(const Json& projet, Json& serie) {
  const Json& meteo = champ(projet, "meteo");
  serie["horizon"] = champ(meteo, "horizon");
  serie["sigmaInterannuel"] = champ(meteo, "sigmaInterannuel");
}

Json serieReelle(const Json& projet, const Json& stockee, std::vector<double> ghi, std::string src) {
  Json s = objet(12);
  s["src"] = std::move(src);
  s["t0"] = nombre(champ(stockee, "t0"), T0);
  s["mid"] = nombre(champ(stockee, "mid"), MILIEU_HEURE);
  s["ghi"] = tableauJson(ghi);
  s["dhi"] = tableauOuNul(champ(stockee, "dhi"));
  s["dni"] = tableauOuNul(champ(stockee, "dni"));
  s["ta"] = tableauOuDefaut(champ(stockee, "ta"), temperatureParDefaut);
  s["ws"] = tableauOuDefaut(champ(stockee, "ws"), ventParDefaut);
  const Json& tz = champ(stockee, "tzIndex");
  s["tz"] = tz.is_number() ? nombre(tz, 0) : fuseauDuProjet(projet);
  ajouterDonneesDuSite(projet, s);
  s["reel"] = true;
  return s;
}

}  // namespace

Json serieSynthetique(const Json& projet) {
  const DonneesSynthetiques donnees = donneesSynthetiques(projet);
  const AnneeSynthetique& annee = anneeSynthetique(donnees);
  Json s = objet(12);
  s["src"] = descriptionSynthetique(donnees.source);
  s["t0"] = T0 - donnees.lon / 15 * 3600;
  s["mid"] = MILIEU_HEURE;
  s["ghi"] = tableauJson(annee.ghi);
  s["dhi"] = Json();
  s["dni"] = Json();
  s["ta"] = tableauJson(annee.ta);
  s["ws"] = tableauJson(annee.ws);
  s["tz"] = 0;
  ajouterDonneesDuSite(projet, s);
  s["reel"] = false;
  return s;
}

Json serieDuProjet(const Json& projet, const Json& enCache) {
  const Json& stockee = serieRetenue(projet, enCache);
  if (stockee.is_object()) {
    std::string src(texte(champ(stockee, "src")));
    std::vector<double> ghi;
    if (lireTableau(champ(stockee, "ghi"), HEURES_AN, ghi)) return serieReelle(projet, stockee, std::move(ghi), src);
    double inclinaison = 0;
    ghi = globalDepuisLePlan(stockee, siteDuProjet(projet), inclinaison);
    if (!ghi.empty()) {
      src += " – global horizontal recalculé depuis la mesure sur plan incliné (" + js::nombreEnTexte(inclinaison) + "°)";
      return serieReelle(projet, stockee, std::move(ghi), std::move(src));
    }
  }
  return serieSynthetique(projet);
}

double fuseauDuProjet(const Json& projet) {
  const Json& site = champ(projet, "site");
  const Json& tz = champ(site, "tz");
  if (tz.is_number()) return nombre(tz, 0);
  const double lat = nombre(champ(site, "lat"), 0);
  const double lon = nombre(champ(site, "lon"), 0);
  const std::string_view pays = texte(champ(site, "pays"));
  const bool congo = pays == "CD" || (pays.empty() && lon > 12 && lon < 32 && std::abs(lat) < 14);
  if (congo) return lon < 24 ? 1 : 2;
  return js::round(lon / 15);
}

Json mensuelDeSerie(const Json& serie) {
  std::vector<double> ghi;
  std::vector<double> ta;
  if (!lireTableau(champ(serie, "ghi"), HEURES_AN, ghi)) {
    return erreur("série horaire sans ses 8 760 valeurs de rayonnement global");
  }
  if (!lireTableau(champ(serie, "ta"), HEURES_AN, ta, temperatureParDefaut)) ta.assign(HEURES_AN, temperatureParDefaut);
  Json mois = Json::array();
  for (int m = 0; m < 12; ++m) {
    double sommeGhi = 0;
    double sommeTa = 0;
    for (int h = premiereHeureDuMois(m); h < premiereHeureDuMois(m) + heuresDuMois(m); ++h) {
      sommeGhi += ghi[h];
      sommeTa += ta[h];
    }
    Json e = Json::object();
    e["ghi"] = sommeGhi / 1000 / JOURS_MOIS[m];
    e["ta"] = sommeTa / heuresDuMois(m);
    mois.push_back(std::move(e));
  }
  return mois;
}

}  // namespace tessaro::meteo
