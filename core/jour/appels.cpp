// Entries of the typical day and quick sizings (TSDim): load profile, typical-day simulation,
// appliance test, pumping, street light, quick economy, lifetimes.

#include <algorithm>

#include "appel/modules.h"
#include "dim/besoins.h"
#include "jour/economie.h"
#include "jour/essai.h"
#include "jour/profil.h"
#include "jour/rapides.h"
#include "jour/simulation.h"

namespace tessaro {

namespace {

using namespace jour;

dim::HeuresSoleil heures(const Json& H) {
  dim::HeuresSoleil h;
  h.min = nombre(champ(H, "min"), 4.5);
  h.moy = nombre(champ(H, "moy"), 4.5);
  h.max = nombre(champ(H, "max"), 4.5);
  return h;
}

Json profilEntree(const Arguments& a) {
  Json j = Json::array();
  for (double w : profilCharge(a.valeur(0))) j.push_back(w);
  return j;
}

Json simulerEntree(const Arguments& a) {
  const Json& o = a.valeur(2);
  OptionsSimulation opt;
  opt.m = static_cast<int>(entier(champ(o, "m"), 6));
  opt.jours = static_cast<int>(std::clamp<std::int64_t>(entier(champ(o, "jours"), 3), 1, 366));
  opt.pluie = booleen(champ(o, "pluie"), false);
  return simuler(a.valeur(0), a.valeur(1), opt);
}

Json essaiEntree(const Arguments& a) {
  return essaiAppareils(a.valeur(0), a.valeur(1), static_cast<int>(a.entier(2)), a.nombre(3), a.valeur(4));
}

Json pompageEntree(const Arguments& a) { return versJson(pompage(a.valeur(0), heures(a.valeur(1)))); }
Json lampadaireEntree(const Arguments& a) { return versJson(lampadaire(a.valeur(0), heures(a.valeur(1)))); }
// The results R with the bill of materials given beside them.
Json economieEntree(const Arguments& a) {
  Json R = a.valeur(3).is_object() ? a.valeur(3) : Json::object();
  if (a.valeur(2).is_array()) R["nomenclature"] = a.valeur(2);
  return versJson(economie(a.valeur(0), a.nombre(1), investissement(a.valeur(0), R)));
}
Json prixLigneEntree(const Arguments& a) {
  const finance::PrixLigne p = finance::prixLigne(a.valeur(0), a.valeur(1), a.valeur(2));
  return {{"prix", p.prix}, {"source", p.source}};
}
Json dureeVieEntree(const Arguments& a) { return dureeVie(a.valeur(0), a.valeur(1), a.valeur(2)); }

Argument P() { return arg::objet("P"); }
Argument R() { return arg::objet("R").parDefaut(Json::object()); }
Argument H() { return arg::objet("H").parDefaut(Json::object()); }

}  // namespace

void enregistrerJour(Table& t) {
  t.ajouter({"TSDim.profilCharge", "profil horaire des charges du projet sur 24 h", {P()}, "tableau de 24 [W]",
             profilEntree});
  t.ajouter({"TSDim.simuler", "simulation du parc de batteries sur un jour type ; options {m (0 = janvier), jours, pluie}",
             {P(), R(), arg::objet("options").parDefaut(Json::object())},
             "{m, jours, pluie, capacite [Wh], dod, heures, totaux, socMin, profondeur, cyclesAn, autonomieH [h]}",
             simulerEntree});
  t.ajouter({"TSDim.essaiAppareils", "essai instantané des appareils allumés ; R facultatif : {ond, bat}",
             {P(), arg::tableau("charges"), arg::entier("heure", "h").parDefaut(12).entre(0, 23),
              arg::nombre("pv", "W").parDefaut(0).entre(0, 1e9), R()},
             "[{niveau, txt}]", essaiEntree});
  t.ajouter({"TSDim.pompage", "dimensionnement du pompage solaire", {P(), H()},
             "{q, hmt, eHyd, eElec [kWh/j], rendement, kwc, heures, debitH, pompe, txt}", pompageEntree});
  t.ajouter({"TSDim.lampadaire", "dimensionnement d'un lampadaire solaire", {P(), H()},
             "{w, h, autonomie, nb, E [Wh], batWh [Wh], ah [Ah], u [V], wc [Wc]}", lampadaireEntree});
  t.ajouter({"TSDim.economie", "économie rapide : investissement, gains, retour, coût du kWh",
             {P(), arg::nombre("energie", "kWh/an").parDefaut(0), arg::tableau("nomenclature").parDefaut(Json::array()), R()},
             "{invest, sansPrix, gainReseau, gainGroupe, litres, gain, retour [ans] ou null, coutKwh ou null, src, retourTxt, coutKwhTxt}",
             economieEntree});
  t.ajouter({"TSDim.prixLigne", "prix unitaire d'une ligne de nomenclature : saisi, de la fiche ou indicatif",
             {P(), arg::objet("R"), arg::objet("ligne")}, "{prix, source : saisi | fiche | indicatif | aucun}", prixLigneEntree});
  t.ajouter({"TSDim.dureeVie", "durées de vie des équipements ; R facultatif : {pan, bat}",
             {P(), arg::objet("sim").parDefaut(Json::object()), R()}, "[{id, nom, duree, txt}]", dureeVieEntree});
}

}  // namespace tessaro
