#include "moteur/moteur.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "appel/appel.h"
#include "commun/js.h"
#include "commun/objet.h"
#include "data/donnees.h"
#include "elec/calcul.h"
#include "finance/finance.h"
#include "finance/scenarios.h"
#include "hybride/charge.h"
#include "hybride/reseau.h"
#include "hybride/simulation.h"
#include "meteo/calendrier.h"
#include "meteo/qualite.h"
#include "meteo/tableaux.h"
#include "pompage/pompage.h"
#include "production/production.h"
#include "production/resultats.h"
#include "production/systeme.h"

namespace tessaro::moteur {

namespace {

constexpr int HEURES = meteo::HEURES_AN;
constexpr std::size_t TAILLE_CACHE = 30;

const char* const TEXTE_DC =
    "Couplage DC : le solaire passe par le régulateur MPPT (98,5 %) vers les batteries et l'onduleur ; la "
    "production indiquée est l'énergie solaire disponible en sortie de MPPT.";
const char* const TEXTE_POMPAGE =
    "Variateur de pompe avec MPPT : la production indiquée est l'énergie disponible pour la pompe.";
const char* const TEXTE_AC = "Couplage AC : onduleurs réseau vers le tableau AC.";

struct Cache {
  std::deque<std::pair<std::string, Json>> entrees;
};
Cache& cache() {
  static Cache c;
  return c;
}

// The sizing results as the steps read them: an object, none when not one.
const Json& objetOuVide(const Json& resultats) {
  static const Json vide = Json::object();
  return resultats.is_object() ? resultats : vide;
}

const Json* enCache(const std::string& k) {
  for (const auto& e : cache().entrees)
    if (e.first == k) return &e.second;
  return nullptr;
}

// Empties a results tree container by container. The JSON library frees an array by first moving each of
// its elements onto a stack of its own, which for the hourly series of a dropped result costs about as
// much as computing them; emptying the containers directly frees the same memory.
void liberer(Json& j) {
  if (j.is_array()) {
    auto& a = j.get_ref<Json::array_t&>();
    for (Json& x : a) liberer(x);
    a.clear();
  } else if (j.is_object()) {
    auto& o = j.get_ref<Json::object_t&>();
    for (auto& membre : o) liberer(membre.second);
    o.clear();
  }
}

void garder(const std::string& k, Json r) {
  auto& e = cache().entrees;
  for (auto& x : e)
    if (x.first == k) liberer(x.second);
  e.erase(std::remove_if(e.begin(), e.end(), [&](const auto& x) { return x.first == k; }), e.end());
  e.emplace_back(k, std::move(r));
  while (e.size() > TAILLE_CACHE) {
    liberer(e.front().second);
    e.pop_front();
  }
}

bool estSerieHoraire(const Json& v) { return v.is_array() && v.size() == static_cast<std::size_t>(HEURES); }

// The copy handed to the caller: the whole results, or without their hourly series.
Json copiePour(const Json& r, bool series) { return series ? r : sansSeries(r); }

std::string_view systemeDe(const Json& projet) { return texte(champ(projet, "systeme")); }

bool aUneMeteo(const Json& projet) {
  const Json& m = champ(projet, "meteo");
  return m.is_object() && (champ(m, "ghi").is_array() || champ(m, "horaire").is_object());
}

// Members of the project that no step of the engine reads: its identity and its documents. The name
// and the client shape the load only through the recognised load type, which the key holds instead.
bool horsDeLaCle(std::string_view membre) {
  for (std::string_view m : {"nom", "client", "adresse", "auteur", "date", "rapport", "exemple", "app", "format"})
    if (m == membre) return true;
  return false;
}

// Members of the sizing results the engine and its steps read.
constexpr std::string_view RESULTATS_LUS[] = {"pan",   "ond",   "bat",  "reg",  "chaines", "calepinage",
                                              "cables", "nomenclature", "stockage", "prop",
                                              "lamp",  "pomp",  "B",    "H"};

const Json& uniteOnduleur(const Json& sys) { return champ(sys, "ond"); }

int unites(const Json& sys) { return std::max(1, static_cast<int>(nombre(champ(sys, "nOnd"), 1))); }

bool modeDC(const Json& projet, const Json& sys) {
  const std::string_view s = systemeDe(projet);
  if (s != "autonome" && s != "hybride" && s != "secours" && s != "lampadaire") return false;
  if (texte(champ(champ(projet, "materiel"), "couplage")) == "ac" ||
      texte(champ(champ(projet, "hybride"), "couplage")) == "ac") {
    return false;
  }
  const Json& ond = uniteOnduleur(sys);
  if (!ond.is_object()) return true;
  const std::string_view genre = texte(champ(ond, "kind"));
  return genre == "hybride" || genre == "autonome" || genre == "chargeur";
}

const Json* premierPanneauAvecVoc() {
  const Json& liste = champ(donnees::integrees(), "PANNEAUX");
  for (const Json& p : liste.is_array() ? liste : Json::array())
    if (nombre(champ(p, "voc"), 0) > 0) return &p;
  return nullptr;
}

// The street light's array: its panel, one string of one panel per place, no inverter.
void systemeEclairage(const Json& projet, const Json& lamp, Json& sys) {
  const Json* choisi = donnees::trouver(donnees::integrees(), texte(champ(champ(projet, "materiel"), "panneau")));
  const Json* pan = choisi ? choisi : premierPanneauAvecVoc();
  sys["pan"] = pan ? *pan : Json();
  sys["ond"] = nullptr;
  sys["nOnd"] = 1;
  sys["ns"] = 1;
  const double parLampe = nombre(champ(lamp, "wc"), nombre(champ(lamp, "pv"), 0));
  const double lampes = nombre(champ(champ(projet, "lampadaire"), "nb"), 1);
  const double p = pan ? nombre(champ(*pan, "p"), 0) : 0;
  sys["nPan"] = p > 0 ? static_cast<int>(std::ceil(parLampe * lampes / p - 1e-9)) : 0;
}

Json ecrireQualite(const meteo::Qualite& q, bool reel) {
  Json j{{"ok", q.ok}, {"texte", q.texte}};
  if (reel) {
    j["decalage"] = q.decalage;
    j["joursAuDessus"] = q.joursAuDessus;
    j["jours"] = q.jours;
    j["ktcs"] = q.ktcs;
  }
  return j;
}

Json couplage(const Json& projet, const Json& sys, bool dc) {
  const bool eclairage = systemeDe(projet) == "lampadaire";
  if (systemeDe(projet) == "pompage") return {{"mode", "DC"}, {"etaInv", 1}, {"pac", 0}, {"txt", TEXTE_POMPAGE}};
  if (!dc) return {{"mode", "AC"}, {"etaInv", 1}, {"pac", 0}, {"txt", TEXTE_AC}};
  const Json& ond = uniteOnduleur(sys);
  const double rend = nombre(champ(ond, "rend"), 0);
  const double eta = eclairage ? 0.97 : rend > 0 ? rend / 100 * 0.985 : 0.93;
  const double pac = eclairage ? 0 : nombre(champ(ond, "pac"), 0) / 1000 * unites(sys);
  return {{"mode", "DC"}, {"etaInv", eta}, {"pac", pac}, {"txt", TEXTE_DC}};
}

// The load read by the economics: the dispatch's own, else the project's profile (written into `profil`).
const Json& chargePourEconomie(const Json& projet, const Json& hyb, Json& profil) {
  const Json& c = champ(hyb, "charge");
  if (c.is_object() && champ(c, "kw").is_array()) return c;
  hybride::ProfilCharge p;
  hybride::profilCharge(projet, p);
  profil = hybride::ecrireProfil(p, true);
  return profil;
}

Json contexteEconomie(const Json& projet, const Json& prod, const Json& coupl) {
  hybride::Reseau r;
  hybride::reseau(projet, 1, r);
  return {{"kwc", nombre(champ(prod, "kwc"), 0)},
          {"kwac", nombre(champ(prod, "kwac"), 0)},
          {"deg", nombre(champ(prod, "deg"), 0.5)},
          {"reseau", hybride::ecrireReseau(r, true)},
          {"dc", texte(champ(coupl, "mode")) == "DC" ? coupl : Json()}};
}

// A step's answer into the results, or its error into `erreurs`.
void noter(Json& r, const char* membre, const char* etapeNom, Json resultat) {
  if (estErreur(resultat)) {
    r["erreurs"].push_back(std::string(etapeNom) + " : " + std::string(texte(champ(resultat, "erreur"))));
    return;
  }
  r[membre] = std::move(resultat);
}

// The steps of the other modules are called on the caller's own values: a call through the table would
// copy the project and the whole sizing results into its list of arguments, then free them.
void economie(const Json& projet, const Json& resultats, const Json& options, Json& r) {
  Json profil;
  const Json& charge = chargePourEconomie(projet, r["hyb"], profil);
  const Json ctx = contexteEconomie(projet, r["prod"], r["couplage"]);
  noter(r, "fin", "économie", finance::analyser(projet, resultats, r["pvLocal"], charge, ctx));
  if (booleen(champ(options, "optimiser"), false))
    noter(r, "optim", "économie", finance::optimiser(projet, resultats, r["pvLocal"], charge, ctx));
}

Json resultatVide(const std::string& k, const Json& options) {
  Json r = objet(24);
  r["version"] = VERSION;
  r["cle"] = k;
  r["date"] = texte(champ(options, "date"));
  r["erreurs"] = Json::array();
  for (const char* m : {"prod", "cascade", "qualiteMeteo", "couplage", "pvLocal", "pomp", "hyb", "fin", "optim", "elec"})
    r[m] = nullptr;
  r["duree"] = 0;
  return r;
}

// Production, weather check and local PV; false when the production failed.
bool production(const Json& projet, const Json& sys, const Json& options, bool dc, Json& r, std::vector<double>& pv) {
  production::Preparation prep;
  std::string faute;
  const Json opts{{"ombre", champ(options, "ombre")}, {"serie", champ(options, "serie")}, {"dc", dc}};
  if (!production::preparer(projet, sys, opts, prep, faute)) {
    r["erreurs"].push_back("production : " + faute);
    return false;
  }
  production::Production p;
  production::simulerAnnee(prep.entrees, p);
  r["prod"] = production::ecrireProduction(
      p, {&prep.serie, &prep.param, &prep.entrees.modele, prep.entrees.reglages.lid, prep.entrees.dc});
  r["cascade"] = production::cascade(r["prod"]);
  meteo::SerieAControler s;
  s.ghi = &prep.serie.ghi;
  s.t0 = prep.serie.t0;
  s.mid = prep.serie.mid;
  s.reel = prep.serie.reel;
  r["qualiteMeteo"] = ecrireQualite(meteo::controlerSerie(s, prep.entrees.systeme.lat, prep.entrees.systeme.lon),
                                     prep.serie.reel);
  r["tz"] = prep.serie.tz;
  versLocal(p.horaire.pac, prep.serie.tz, pv);
  r["pvLocal"] = meteo::tableauJson(pv);
  return true;
}

}  // namespace

template <typename T>
void versLocal(const std::vector<T>& pac, double tz, std::vector<double>& local) {
  local.assign(HEURES, 0.0);
  if (pac.size() < static_cast<std::size_t>(HEURES)) return;
  const int decalage = static_cast<int>(js::round(tz));
  for (int k = 0; k < HEURES; ++k) {
    const int u = ((k - decalage) % HEURES + HEURES) % HEURES;
    local[k] = std::max(0.0, static_cast<double>(pac[u]));
  }
}
template void versLocal<float>(const std::vector<float>&, double, std::vector<double>&);
template void versLocal<double>(const std::vector<double>&, double, std::vector<double>&);

std::string cle(const Json& projet, const Json& resultats, const Json& options) {
  std::string t = "[";
  js::ajouterJson(Json(VERSION), t);
  t += ",{";
  bool premier = true;
  if (projet.is_object()) {
    for (const auto& [membre, valeur] : projet.items()) {
      if (horsDeLaCle(membre)) continue;
      if (!premier) t += ',';
      premier = false;
      js::ajouterJson(Json(membre), t);
      t += ':';
      js::ajouterJson(valeur, t);
    }
  }
  t += "},";
  js::ajouterJson(Json(hybride::typeReconnu(projet)), t);
  for (std::string_view m : RESULTATS_LUS) {
    t += ',';
    js::ajouterJson(champ(resultats, m), t);
  }
  // A shading table that comes with the key of the study it belongs to is known by that key, which
  // covers everything the table was computed from (hashing 8,760 hours of table at every call would
  // cost more than the rest of a cached recalculation).
  const Json& cleOmbre = champ(options, "cleOmbre");
  for (std::string_view o : {"ombre", "serie", "monteCarlo", "optimiser"}) {
    t += ',';
    js::ajouterJson(o == "ombre" && cleOmbre.is_string() && !champ(options, o).is_null() ? cleOmbre : champ(options, o), t);
  }
  t += ']';
  return js::fnv1a(t);
}

Json calculer(const Json& projet, const Json& resultats, const Json& options) {
  if (!projet.is_object() || !aUneMeteo(projet)) return Json();
  return calculer(projet, resultats, options, cle(projet, resultats, options));
}

Json calculer(const Json& projet, const Json& resultatsDonnes, const Json& options, const std::string& k) {
  if (!projet.is_object() || !aUneMeteo(projet)) return Json();
  const Json& resultats = objetOuVide(resultatsDonnes);
  const bool series = booleen(champ(options, "series"), true);
  if (!booleen(champ(options, "forcer"), false)) {
    if (const Json* c = enCache(k)) {
      Json copie = copiePour(*c, series);
      copie["date"] = texte(champ(options, "date"), texte(champ(*c, "date")));
      return copie;
    }
  }
  Json r = resultatVide(k, options);
  const std::string_view systeme = systemeDe(projet);
  const bool pompage = systeme == "pompage";
  const bool eclairage = systeme == "lampadaire";

  Json sys = production::systeme(projet, resultats);
  if (eclairage && champ(resultats, "lamp").is_object()) systemeEclairage(projet, champ(resultats, "lamp"), sys);
  if (pompage) sys["ond"] = nullptr;
  const Json& pan = champ(sys, "pan");
  if (!pan.is_object() || pan.empty() || nombre(champ(sys, "nPan"), 0) <= 0) {
    r["erreurs"].push_back("pas de champ PV dimensionné");
    return r;
  }
  const bool dc = pompage || modeDC(projet, sys);
  if (dc && !pompage) {
    const double ppv = nombre(champ(uniteOnduleur(sys), "ppv"), 0);
    if (ppv > 0) sys["mpptDC"] = ppv / 1000 * unites(sys);
  }

  std::vector<double> pv;
  const bool avecProduction = production(projet, sys, options, dc, r, pv);
  r["couplage"] = couplage(projet, sys, dc && !pompage);

  if (avecProduction && pompage) {
    noter(r, "pomp", "pompage", pompage::simuler(projet, resultats, pv));
  } else if (avecProduction && ((systeme != "reseau" && systeme != "centrale") ||
                                booleen(champ(champ(projet, "hybride"), "forcer"), false))) {
    Json o{{"monteCarlo", booleen(champ(options, "monteCarlo"), true)}};
    if (dc) o["dc"] = r["couplage"];
    noter(r, "hyb", "hybride", hybride::simuler(projet, resultats, pv, o));
  }
  if (avecProduction && !pompage && !eclairage) economie(projet, resultats, options, r);
  const Json& cables = champ(resultats, "cables");
  if ((cables.is_array() || cables.is_object()) && !cables.empty()) {
    noter(r, "elec", "électrique", elec::calculer(projet, resultats));
  }
  Json copie = copiePour(r, series);
  garder(k, std::move(r));
  return copie;
}

Json sansSeries(const Json& moteur) {
  if (!moteur.is_object()) return moteur;
  Json j = objet(moteur.size());
  for (const auto& [membre, valeur] : moteur.items())
    if (!estSerieHoraire(valeur)) j[membre] = sansSeries(valeur);
  return j;
}

Json serie(const std::string& cle, std::string_view chemin) {
  const Json* v = enCache(cle);
  while (v != nullptr && !chemin.empty()) {
    const std::size_t point = chemin.find('.');
    v = &champ(*v, chemin.substr(0, point));
    chemin = point == std::string_view::npos ? std::string_view() : chemin.substr(point + 1);
  }
  return v != nullptr && estSerieHoraire(*v) ? *v : Json();
}

Json complet(const std::string& cle) {
  const Json* v = enCache(cle);
  return v != nullptr ? *v : Json();
}

Json finance(const Json& projet, const Json& resultats, const Json& moteur) {
  Json r = moteur;
  const std::string_view systeme = systemeDe(projet);
  if (!r.is_object() || systeme == "pompage" || systeme == "lampadaire" || !champ(r, "prod").is_object() ||
      !champ(r, "pvLocal").is_array()) {
    return r;
  }
  const double prixSaisis = finance::chiffrer(projet, resultats).total();
  const Json& capex = champ(champ(r, "fin"), "capex");
  if (booleen(champ(capex, "saisi"), false) && nombre(champ(capex, "total"), -1) == prixSaisis) return r;
  if (!r["erreurs"].is_array()) r["erreurs"] = Json::array();
  Json profil;
  const Json& charge = chargePourEconomie(projet, r["hyb"], profil);
  const Json ctx = contexteEconomie(projet, r["prod"], r["couplage"]);
  noter(r, "fin", "économie", finance::analyser(projet, objetOuVide(resultats), r["pvLocal"], charge, ctx));
  if (r["fin"].is_object()) r["fin"]["capexTotal"] = champ(champ(r["fin"], "capex"), "total");
  r["optim"] = nullptr;
  return r;
}

namespace {

std::string decimal(double x, int chiffres) {
  std::string s = js::toFixed(x, chiffres);
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

double valeur(const Json& tableau, int i) { return nombre(element(tableau, static_cast<std::size_t>(i)), 0); }

}  // namespace

Json controles(const Json& moteur, bool avecElectrique) {
  Json liste = Json::array();
  const auto ajouter = [&liste](const char* niveau, std::string txt) {
    liste.push_back(Json{{"niveau", niveau}, {"txt", std::move(txt)}});
  };
  const Json& erreurs = champ(moteur, "erreurs");
  if (erreurs.is_array())
    for (const Json& e : erreurs) ajouter("rouge", "Moteur de calcul : " + std::string(texte(e)));
  const Json& hyb = champ(moteur, "hyb");
  const Json& preuve = champ(hyb, "preuve");
  if (preuve.is_object()) {
    const std::string heures = js::nombreFr(nombre(champ(preuve, "heures"), 0));
    if (booleen(champ(preuve, "ok"), false))
      ajouter("vert", "Autonomie demandée (" + heures + " h) prouvée heure par heure.");
    else
      ajouter("rouge", "Autonomie demandée non tenue sur le jour le plus défavorable (" +
                           js::nombreFr(nombre(champ(preuve, "servies"), 0)) + " h sur " + heures + ").");
  }
  const Json& pcs = champ(hyb, "pcs");
  if (pcs.is_object() && !booleen(champ(pcs, "ok"), true))
    ajouter("orange", "PCS : " + std::string(texte(champ(pcs, "formule"))) + " (installé " +
                          js::nombreFr(nombre(champ(pcs, "installe"), 0), 1) + " kW).");
  const Json& annee = champ(hyb, "resultat");
  const double ens = nombre(champ(annee, "ens"), 0);
  if (ens > 0.001 * nombre(champ(annee, "charge"), 0))
    ajouter("orange", "Énergie non fournie aux charges critiques : " + js::nombreFr(ens) + " kWh/an.");
  const Json& alertes = champ(champ(moteur, "elec"), "alertes");
  if (avecElectrique && alertes.is_array())
    for (const Json& a : alertes)
      ajouter(texte(champ(a, "niveau")) == "rouge" ? "rouge" : "orange", std::string(texte(champ(a, "txt"))));
  return liste;
}

std::string csv(const Json& /*projet*/, const Json& moteur) {
  const Json& prod = champ(moteur, "prod");
  const Json& h = champ(prod, "horaire");
  const Json& hyb = champ(moteur, "hyb");
  const bool hybride = hyb.is_object() && champ(hyb, "soc").is_array();
  const int tz = static_cast<int>(js::round(nombre(champ(prod, "tz"), nombre(champ(moteur, "tz"), 0))));
  std::string t = "\xEF\xBB\xBF";
  t += "Date (heure locale);Heure;GHI (W/m²);Plan des modules (W/m²);Efficace (W/m²);T cellule (°C);P DC (kW);P AC (kW)";
  if (hybride) {
    t += ";Charge (kW);Batterie charge (kW);Batterie décharge (kW);SOC (%);Réseau achat (kW);Réseau vente (kW);"
         "Groupe (kW);Non fourni (kW);Réseau présent";
  }
  t += "\r\n";
  const Json& ghi = champ(h, "ghi");
  const Json& poa = champ(h, "poa");
  const Json& geff = champ(h, "geff");
  const Json& tc = champ(h, "tc");
  const Json& pdc = champ(h, "pdc");
  const Json& pac = champ(h, "pac");
  const Json& flux = champ(hyb, "flux");
  const Json& charge = champ(champ(hyb, "charge"), "kw");
  const Json& dispo = champ(champ(hyb, "reseau"), "dispo");
  int mois = 0;
  for (int k = 0; k < HEURES; ++k) {
    const int jour = k / 24;
    while (mois < 11 && jour >= meteo::JOURS_AVANT_MOIS[mois + 1]) ++mois;
    const int j = jour - meteo::JOURS_AVANT_MOIS[mois] + 1;
    const int u = ((k - tz) % HEURES + HEURES) % HEURES;
    char date[8];
    date[0] = static_cast<char>('0' + j / 10);
    date[1] = static_cast<char>('0' + j % 10);
    date[2] = '/';
    date[3] = static_cast<char>('0' + (mois + 1) / 10);
    date[4] = static_cast<char>('0' + (mois + 1) % 10);
    t.append(date, 5);
    t += ';' + std::to_string(k % 24);
    t += ';' + decimal(valeur(ghi, u), 0);
    t += ';' + decimal(valeur(poa, u), 0);
    t += ';' + decimal(valeur(geff, u), 0);
    t += ';' + decimal(valeur(tc, u), 1);
    t += ';' + decimal(valeur(pdc, u), 3);
    t += ';' + decimal(std::max(0.0, valeur(pac, u)), 3);
    if (hybride) {
      t += ';' + decimal(valeur(charge, k), 3);
      t += ';' + decimal(valeur(champ(flux, "bCh"), k), 3);
      t += ';' + decimal(valeur(champ(flux, "bDis"), k), 3);
      t += ';' + decimal(valeur(champ(hyb, "soc"), k) * 100, 1);
      t += ';' + decimal(valeur(champ(flux, "achat"), k), 3);
      t += ';' + decimal(valeur(champ(flux, "vente"), k), 3);
      t += ';' + decimal(valeur(champ(flux, "ge"), k), 3);
      t += ';' + decimal(valeur(champ(flux, "ens"), k), 3);
      t += valeur(dispo, k) != 0 ? ";1" : ";0";
    }
    t += "\r\n";
  }
  return t;
}

std::string nomCsv(const Json& projet) {
  std::string nom;
  for (char c : texte(champ(projet, "nom"))) {
    const bool interdit = std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos ||
                          static_cast<unsigned char>(c) < 32;
    nom += interdit ? '_' : c;
  }
  while (!nom.empty() && (nom.back() == ' ' || nom.back() == '.')) nom.pop_back();
  return nom.empty() ? "Simulation_8760h.csv" : nom + "_Simulation_8760h.csv";
}

void vider() { cache().entrees.clear(); }
std::size_t tailleCache() { return cache().entrees.size(); }
bool dansLeCache(const std::string& k) { return enCache(k) != nullptr; }

}  // namespace tessaro::moteur
