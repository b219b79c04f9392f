// Entries of the report images' pure part (TSImg): framing of the views, the operation plate's
// moments and the layout plan.

#include "appel/modules.h"
#include "data/donnees.h"
#include "images/images.h"

namespace tessaro {

namespace {

// Each entry forwards its positional arguments unchanged to the images function of the same name.
Json boitesEntree(const Arguments& a) { return images::boites(a.valeur(0), a.valeur(1)); }
Json cadrageToitEntree(const Arguments& a) {
  // The roof framing also receives donnees::integrees() as data, for the obstacles it scores.
  return images::cadrageToit(a.valeur(0), a.valeur(1), donnees::integrees());
}
Json vueDessusEntree(const Arguments& a) { return images::vueDessus(a.valeur(0), a.valeur(1)); }
Json cadrageTerreEntree(const Arguments& a) { return images::cadrageTerre(a.valeur(0)); }
Json cadrageLocalEntree(const Arguments& a) { return images::cadrageLocal(a.valeur(0)); }
Json vueFaceLocalEntree(const Arguments& a) { return images::vueFaceLocal(a.valeur(0)); }
Json momentsEntree(const Arguments& a) { return images::moments(a.valeur(0), a.valeur(1)); }
Json planEntree(const Arguments& a) {
  // The layout plan receives the same integrated data as the roof framing.
  return images::planCalepinage(a.valeur(0), a.valeur(1), donnees::integrees());
}

// P and R default to an empty object, so an entry called without them still runs on empty data.
Argument P() { return arg::objet("P").parDefaut(Json::object()); }
Argument R() { return arg::objet("R").parDefaut(Json::object()); }

}  // namespace

// Registers eight entries. Each registration gives the entry's name, its description, its argument
// list, the shape of its result and the function that computes it.
void enregistrerImages(Table& t) {
  t.ajouter({"TSImg.boites", "boîtes au sol du bâtiment et des panneaux de la scène", {P(), R()},
             "{batiment {x0, x1, z0, z1} [m], panneaux {x0, x1, z0, z1, haut} [m] ou null, sol}", boitesEntree});
  t.ajouter({"TSImg.cadrageToit",
             "caméra de la vue 3D de la toiture : face aux panneaux, côté choisi loin des obstacles", {P(), R()},
             "{cible [m], dist [m], yaw [rad], pitch [rad], yaw0 [rad], decalage [rad], rayon [m], penalites}",
             cadrageToitEntree});
  t.ajouter({"TSImg.vueDessus", "caméra et cotes de la vue de dessus cotée", {P(), R()},
             "{cible [m], dist [m], yaw, pitch [rad], cotes [{a, b, d, texte}]}", vueDessusEntree});
  t.ajouter({"TSImg.cadrageTerre", "caméra de la vue de la mise à la terre depuis la disposition de la prise",
             {arg::objet("geo")}, "{cible [m], dist [m], yaw, pitch [rad]} ou null", cadrageTerreEntree});
  t.ajouter({"TSImg.cadrageLocal", "caméra de la vue réaliste du local sur ses appareils",
             {arg::tableau("appareils")}, "{cible [m], dist [m]}", cadrageLocalEntree});
  t.ajouter({"TSImg.vueFaceLocal", "caméra et cotes (mm) de la vue de face cotée du local",
             {arg::tableau("boites")}, "{cible [m], dist [m], cotes [{a, b, d, texte}]}", vueFaceLocalEntree});
  t.ajouter({"TSImg.moments", "les trois moments de la planche de fonctionnement (journée type)", {P(), R()},
             "[{h, titre, txt, texte}]", momentsEntree});
  t.ajouter({"TSImg.planCalepinage", "plan de calepinage en SVG (\"\" sans panneaux)", {P(), R()}, "texte SVG",
             planEntree});
}

}  // namespace tessaro
