#include "production/resultats.h"

#include <cmath>
#include <string>
#include <utility>

#include "commun/js.h"
#include "commun/objet.h"

namespace tessaro::production {

namespace {

Json tableau(const std::vector<float>& v) {
  Json j = Json::array();
  j.get_ref<Json::array_t&>().reserve(v.size());
  for (const float x : v) j.push_back(static_cast<double>(x));
  return j;
}

Json pertesJson(const Pertes& x) {
  Json j = Json::object();
  const std::pair<const char*, double> valeurs[] = {
      {"ghi", x.ghi},       {"dhi", x.dhi},         {"poa", x.poa},     {"horizon", x.horizon}, {"ombre", x.ombre},
      {"iam", x.iam},       {"salis", x.salis},     {"geff", x.geff},   {"bif", x.bif},         {"eNom", x.eNom},
      {"irr", x.irr},       {"temp", x.temp},       {"qual", x.qual},   {"lid", x.lid},         {"mism", x.mism},
      {"ohmDC", x.ohmDC},   {"earray", x.earray},   {"fenetre", x.fenetre}, {"seuil", x.seuil}, {"effic", x.effic},
      {"surch", x.surch},   {"nuit", x.nuit},       {"ohmAC", x.ohmAC}, {"transfo", x.transfo}, {"dispo", x.dispo},
      {"egrid", x.egrid}};
  for (const auto& [cle, v] : valeurs) j[cle] = v;
  if (x.rangees) j["rangees"] = 1;
  return j;
}

Json moisJson(const std::array<BilanMois, 12>& mois) {
  Json j = Json::array();
  for (int m = 0; m < 12; ++m) {
    const BilanMois& b = mois[m];
    j.push_back({{"mois", m + 1}, {"ghi", b.ghi},       {"dhi", b.dhi},     {"ta", b.ta}, {"poa", b.poa},
                 {"geff", b.geff}, {"earray", b.earray}, {"egrid", b.egrid}, {"pr", b.pr}});
  }
  return j;
}

// Member by member: a braced list of members would copy each 8,760-value array once more.
Json horaireJson(const Horaire& h) {
  Json j = objet(6);
  for (const auto& [cle, serie] : {std::pair{"ghi", &h.ghi}, {"poa", &h.poa}, {"geff", &h.geff}, {"tc", &h.tc},
                                   {"pdc", &h.pdc}, {"pac", &h.pac}})
    j[cle] = tableau(*serie);
  return j;
}

Json anneesJson(const std::vector<double>& annees) {
  Json j = Json::array();
  for (std::size_t i = 0; i < annees.size(); ++i) j.push_back({{"an", i + 1}, {"e", annees[i]}});
  return j;
}

}  // namespace

Json ecrireProduction(const Production& p, const Contexte& c) {
  const SerieMeteo& s = *c.serie;
  Json j = objet(40);
  j["srcReconstituee"] = !s.reel;
  j["dc"] = c.dc;
  j["diffusMensuel"] = p.diffusMensuel;
  j["src"] = s.src;
  j["tz"] = s.tz;
  j["t0"] = s.t0;
  j["mid"] = s.mid;
  j["horaire"] = horaireJson(p.horaire);
  j["kwc"] = p.kwc;
  j["kwac"] = p.kwac;
  j["eGrid"] = p.eGrid;
  j["eArray"] = p.eArray;
  j["specifique"] = p.specifique;
  j["pr"] = p.pr;
  j["poaAn"] = p.poaAn;
  j["ghiAn"] = p.ghiAn;
  j["taMin"] = p.taMin;
  j["tcMax"] = p.tcMax;
  j["pMax"] = p.pMax;
  j["heuresProd"] = p.heuresProd;
  j["ecretagePct"] = p.ecretagePct;
  j["mois"] = moisJson(p.mois);
  j["pertes"] = pertesJson(p.pertes);
  j["aire"] = p.aire;
  j["etaStc"] = p.etaStc;
  j["iamDiffus"] = {{"ciel", p.iamDiffus.ciel}, {"sol", p.iamDiffus.sol}};
  j["ciel"] = p.ciel;
  j["param"] = *c.param;
  j["lid"] = c.lid;
  j["deg"] = p.deg;
  j["incertitude"] = {{"sigma", p.sigma}, {"sigmaInterannuel", nombre(champ(*c.param, "sigmaInterannuel"), 4)},
                      {"p50", p.p50}, {"p75", p.p75}, {"p90", p.p90}, {"p99", p.p99}};
  j["annees"] = anneesJson(p.annees);
  j["cumul25"] = p.cumul;
  j["modele"] = module::ecrireParametres(*c.modele);
  j["onduleur"] = {{"l0", p.onduleur.l0}, {"l1", p.onduleur.l1}, {"l2", p.onduleur.l2}, {"euro", p.onduleur.euro}};
  return j;
}

// ---- loss cascade -----------------------------------------------------------------------------------

namespace {

double relatif(double valeur, double base) { return base > 0 ? valeur / base * 100 : 0; }

Json ligne(std::string libelle, Json valeur, const std::string& unite, Json pourcent) {
  return Json::array({std::move(libelle), std::move(valeur), unite, std::move(pourcent)});
}

// A loss row: its amount and its share of the stage it acts on, negative.
Json perte(std::string libelle, double valeur, const std::string& unite, double base) {
  return ligne(std::move(libelle), valeur, unite, -relatif(valeur, base));
}

std::string virgule(std::string texte) {
  for (char& c : texte)
    if (c == '.') c = ',';
  return texte;
}

}  // namespace

Json cascade(const Json& r) {
  const Json& x = champ(r, "pertes");
  auto v = [&x](const char* cle) { return nombre(champ(x, cle), 0); };
  const bool dc = booleen(champ(r, "dc"), false);
  const std::string kwhm2 = "kWh/m²";
  Json rows = Json::array();

  const double ghi = v("ghi") / 1000, poa = v("poa") / 1000;
  const double horizon = v("horizon") / 1000, ombre = v("ombre") / 1000;
  const double iam = v("iam") / 1000, salis = v("salis") / 1000;
  const double geff = v("geff") / 1000, bif = v("bif") / 1000;
  rows.push_back(ligne("Rayonnement global horizontal", ghi, kwhm2, Json()));
  rows.push_back(ligne("Rayonnement global sur le plan des modules", poa, kwhm2, ghi > 0 ? Json((poa / ghi - 1) * 100) : Json()));
  if (horizon > 0) rows.push_back(perte("Ombrage lointain (horizon)", horizon, kwhm2, poa));
  if (ombre > 0) {
    const bool rangees = nombre(champ(x, "rangees"), 0) == 1;
    rows.push_back(perte(rangees ? "Ombrage proche (obstacles 3D et entre rangées)" : "Ombrage proche (obstacles 3D)",
                         ombre, kwhm2, poa - horizon));
  }
  const double apresOmbre = poa - horizon - ombre;
  rows.push_back(perte("Angle d'incidence (IAM)", iam, kwhm2, apresOmbre));
  rows.push_back(perte("Salissure", salis, kwhm2, apresOmbre - iam));
  const double aire = nombre(champ(r, "aire"), 0);
  rows.push_back(ligne("Rayonnement efficace sur les capteurs", geff,
                       "kWh/m² × " + js::nombreFr(js::round(aire)) + " m²", Json()));
  if (bif > 0) rows.push_back(ligne("Gain de la face arrière (bifacial)", bif, kwhm2, relatif(bif, geff)));

  const double eNom = v("eNom");
  const std::string rendement = virgule(js::toFixed(nombre(champ(r, "etaStc"), 0) * 100, 2));
  rows.push_back(ligne("Énergie nominale du champ (rendement STC " + rendement + " %)", eNom, "kWh", Json()));
  const std::pair<const char*, const char*> module[] = {
      {"Perte due au niveau d'éclairement", "irr"}, {"Perte due à la température", "temp"},
      {"Qualité des modules", "qual"},              {"LID (dégradation initiale)", "lid"},
      {"Désadaptation (modules et chaînes)", "mism"}, {"Pertes ohmiques DC (câbles)", "ohmDC"}};
  for (const auto& [libelle, cle] : module) rows.push_back(perte(libelle, v(cle), "kWh", eNom));

  const double earray = v("earray");
  rows.push_back(ligne("Énergie à la sortie du champ (EArray)", earray, "kWh", Json()));
  const std::pair<const char*, const char*> onduleur[] = {
      {dc ? "Régulateur / chargeur MPPT : rendement" : "Onduleur : rendement", "effic"},
      {dc ? "Limite de puissance PV du chargeur" : "Onduleur : surpuissance (écrêtage)", "surch"},
      {"Onduleur : hors fenêtre MPPT", "fenetre"},
      {"Onduleur : seuil de démarrage", "seuil"},
      {"Onduleur : consommation de nuit", "nuit"},
      {"Pertes ohmiques AC", "ohmAC"},
      {"Transformateur", "transfo"},
      {"Indisponibilité", "dispo"}};
  for (const auto& [libelle, cle] : onduleur) {
    if (v(cle) > 0) rows.push_back(perte(libelle, v(cle), "kWh", earray));
  }
  rows.push_back(ligne(dc ? "Énergie solaire disponible en sortie de MPPT" : "Énergie injectée / disponible (E_Grid)",
                       v("egrid"), "kWh", Json()));
  return rows;
}

}  // namespace tessaro::production
