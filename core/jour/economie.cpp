#include "jour/economie.h"

#include <algorithm>
#include <cmath>

#include "cablage/materiel.h"
#include "commun/maths.h"
#include "data/prix.h"
#include "finance/finance.h"
#include "dim/besoins.h"
#include "dim/stockage.h"

namespace tessaro::jour {

namespace {

double positif(const Json& v, double defaut) {
  const double x = nombre(v, defaut);
  return x > 0 ? x : defaut;
}

std::string optionnel(const std::optional<double>& x, int decimales) {
  return x ? dim::nfx(*x, decimales) : std::string("—");
}

Json ligne(std::string_view id, std::string_view nom, std::string duree, std::string txt) {
  return {{"id", id}, {"nom", nom}, {"duree", std::move(duree)}, {"txt", std::move(txt)}};
}

// Calendar life cap of a battery chemistry [years].
double plafondBatterie(std::string_view chimie) {
  if (chimie.find("LFP") != std::string_view::npos) return 15;
  if (chimie.find("OPz") != std::string_view::npos) return 12;
  return 6;
}

}  // namespace

PrixLigne prixLigne(const Json& projet, const Json& R, const Json& ligne) {
  const std::string nom(texte(champ(ligne, "nom")));
  const double saisi = nombre(champ(champ(champ(projet, "eco"), "prix"), nom), 0);
  if (saisi != 0) return {saisi, "saisi"};
  // Library and indicative prices are in USD: converted with the project's exchange rate when one is set.
  const double taux = finance::tauxChange(projet);
  const Json& ond = champ(R, "ond");
  for (const Json* fiche : {&champ(R, "pan"), champ(ond, "unite").is_object() ? &champ(ond, "unite") : &ond,
                            &champ(R, "bat"), &champ(R, "reg")}) {
    const double p = nombre(champ(*fiche, "prix"), 0);
    const std::string_view mod = texte(champ(*fiche, "mod"));
    if (p > 0 && !mod.empty() && nom.find(mod) != std::string::npos) return {p * taux, "fiche"};
  }
  const double indicatif = prix::prixIndicatif(nom, texte(champ(ligne, "dim")));
  if (indicatif > 0) return {indicatif * taux, "indicatif"};
  return {};
}

Economie economie(const Json& projet, double energie, const Json& nomenclature, const Json& R) {
  const Json& eco = champ(projet, "eco");
  Economie e;
  if (nomenclature.is_array()) {
    for (const Json& l : nomenclature) {
      const PrixLigne p = prixLigne(projet, R, l);
      if (p.prix <= 0) ++e.sansPrix;
      e.invest += p.prix * nombre(champ(l, "q"), 0);
    }
  }
  e.invest += nombre(champ(eco, "pose"), 0) + nombre(champ(eco, "transport"), 0) + nombre(champ(eco, "autres"), 0);
  energie = std::max(0.0, energie);
  e.gainReseau = energie * positif(champ(eco, "snel"), 0.12);
  const double kva = nombre(champ(champ(projet, "groupe"), "kva"), 0);
  if (kva > 0) {
    const double evitee = std::min(energie, 365 * positif(champ(eco, "groupeH"), 4) * kva * 0.5);
    e.litres = evitee / (kva * 0.5) * positif(champ(eco, "groupeLh"), 2);
    e.gainGroupe = e.litres * positif(champ(eco, "carburant"), 1.4);
  }
  e.gain = e.gainReseau + e.gainGroupe;
  // Without any price the investment is unknown: no payback and no cost per kWh rather than zeros.
  if (e.invest <= 0) return e;
  if (e.gain > 0) e.retour = e.invest / e.gain;
  if (energie > 0) e.coutKwh = e.invest * 1.6 / (energie * 25 * 0.9);
  return e;
}

Json versJson(const Economie& e) {
  const auto ou = [](const std::optional<double>& x) { return x ? Json(*x) : Json(nullptr); };
  return {{"invest", e.invest},         {"sansPrix", e.sansPrix}, {"gainReseau", e.gainReseau},
          {"gainGroupe", e.gainGroupe}, {"litres", e.litres},     {"gain", e.gain},
          {"retour", ou(e.retour)},     {"coutKwh", ou(e.coutKwh)},
          {"retourTxt", e.retour ? optionnel(e.retour, 1) + " ans" : std::string("—")},
          {"coutKwhTxt", optionnel(e.coutKwh, 3)}};
}

Json dureeVie(const Json& projet, const Json& sim, const Json& R) {
  const cablage::Materiel m = cablage::lireMateriel(projet, R);
  Json lignes = Json::array();
  const double p25 = 100 - nombre(champ(m.pan, "deg1"), 1) - 24 * nombre(champ(m.pan, "deg"), 0.4);
  lignes.push_back(ligne("panneaux", "Panneaux", "25 à 30 ans",
                         "puissance après 25 ans ≈ " + dim::nf0(p25) + " % de la puissance initiale"));
  lignes.push_back(ligne("onduleur", "Onduleur", "10 à 15 ans", "remplacement vers la 12e année"));
  if (m.bat.is_object()) {
    const std::string chimie(texte(champ(m.bat, "chimie"), "LFP"));
    const double dod = dim::dodEta(projet, m.bat).dod;
    const double cycles = positif(champ(m.bat, "cycles"), chimie == "LFP" ? 6000 : 1200);
    const double cyclesAn = positif(champ(sim, "cyclesAn"), 300);
    const double profondeur = nombre(champ(sim, "profondeur"), dod);
    const double k = maths::pow(dod / std::max(0.2, profondeur), 1.1);
    const double annees = std::min(plafondBatterie(chimie), cycles * k / cyclesAn);
    lignes.push_back(ligne("batterie", "Batteries", dim::nf0(annees) + " ans",
                           dim::nf0(cycles) + " cycles à " + dim::nf0(dod * 100) + " % ; " + dim::nf0(cyclesAn) +
                               " cycles par an à " + dim::nf0(profondeur * 100) + " % de profondeur"));
  }
  lignes.push_back(ligne("structure", "Structure", "25 ans et plus", "aluminium et acier galvanisé"));
  lignes.push_back(ligne("cables", "Câbles solaires", "25 ans", "câbles H1Z2Z2-K résistants aux UV"));
  return lignes;
}

}  // namespace tessaro::jour
