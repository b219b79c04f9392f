#include "jour/economie.h"

#include <algorithm>
#include <cmath>

#include "cablage/materiel.h"
#include "commun/maths.h"
#include "dim/besoins.h"
#include "dim/stockage.h"
#include "hybride/equipements.h"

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

finance::Capex investissement(const Json& projet, const Json& R) {
  const Json& fin = champ(champ(R, "moteur"), "fin");
  const Json& capex = champ(fin, "capex");
  if (capex.is_object() && champ(capex, "total").is_number()) {
    finance::Capex c;
    c.total = nombre(champ(capex, "total"), 0);
    c.saisi = booleen(champ(capex, "saisi"), false);
    c.pv = nombre(champ(capex, "pv"), 0);
    c.bat = nombre(champ(capex, "bat"), 0);
    c.fixe = nombre(champ(capex, "fixe"), 0);
    c.sansPrix = static_cast<int>(nombre(champ(capex, "sansPrix"), 0));
    c.src = std::string(texte(champ(capex, "src")));
    return c;
  }
  const cablage::Materiel m = cablage::lireMateriel(projet, R);
  const double kwc = nombre(champ(champ(R, "chaines"), "nPan"), 0) * nombre(champ(m.pan, "p"), 0) / 1000;
  const double kwac = m.ond.is_object() ? nombre(champ(m.ond, "pac"), 0) / 1000 * std::max(1, m.nOnd) : 0;
  return finance::capex(projet, R, kwc, hybride::batterie(projet, R).kwh, kwac);
}

Economie economie(const Json& projet, double energie, const finance::Capex& invest) {
  const Json& eco = champ(projet, "eco");
  Economie e;
  e.invest = invest.total;
  e.sansPrix = invest.sansPrix;
  e.src = invest.src;
  energie = std::max(0.0, energie);
  e.gainReseau = energie * positif(champ(eco, "snel"), 0.12);
  const double kva = nombre(champ(champ(projet, "groupe"), "kva"), 0);
  if (kva > 0) {
    const double evitee = std::min(energie, 365 * positif(champ(eco, "groupeH"), 4) * kva * 0.5);
    e.litres = evitee / (kva * 0.5) * positif(champ(eco, "groupeLh"), 2);
    e.gainGroupe = e.litres * positif(champ(eco, "carburant"), 1.4);
  }
  e.gain = e.gainReseau + e.gainGroupe;
  if (e.invest <= 0) return e;
  if (e.gain > 0) e.retour = e.invest / e.gain;
  if (energie > 0) e.coutKwh = e.invest * 1.6 / (energie * 25 * 0.9);
  return e;
}

Json versJson(const Economie& e) {
  const auto ou = [](const std::optional<double>& x) { return x ? Json(*x) : Json(nullptr); };
  return {{"invest", e.invest},         {"sansPrix", e.sansPrix}, {"gainReseau", e.gainReseau},
          {"gainGroupe", e.gainGroupe}, {"litres", e.litres},     {"gain", e.gain},
          {"retour", ou(e.retour)},     {"coutKwh", ou(e.coutKwh)}, {"src", e.src},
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
