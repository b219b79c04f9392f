// Entries of the cabling (TSDim): sections, lengths, cables, protections and bill of materials.

#include "appel/modules.h"
#include "cablage/cables.h"
#include "cablage/longueurs.h"
#include "cablage/materiel.h"
#include "cablage/nomenclature.h"
#include "cablage/protections.h"
#include "cablage/sections.h"

namespace tessaro {

namespace {

using namespace cablage;

// Copies a fixed-size table of doubles into a JSON array, keeping its order.
template <std::size_t N>
Json liste(const std::array<double, N>& valeurs) {
  Json j = Json::array();
  for (double v : valeurs) j.push_back(v);
  return j;
}

// Both tables take no arguments; the argument list is ignored.
Json sectionsEntree(const Arguments&) { return liste(SECTIONS); }
Json calibresEntree(const Arguments&) { return liste(CALIBRES); }

// The five positional numbers must follow the order declared in the registration: I, duMax, L, U,
// k.
Json sectionPourEntree(const Arguments& a) {
  const Conducteur c = sectionPour(a.nombre(0), a.nombre(1), a.nombre(2), a.nombre(3), a.nombre(4));
  return {{"S", c.S}, {"n", c.n}, {"du", c.du}, {"texte", texteCable(c)}};
}

// The equipment: the records of the optional R argument (`pan`, `ond`, `bat`, `reg`), else the
// library records named in P.materiel.
Materiel materiel(const Arguments& a, std::size_t iR) { return lireMateriel(a.valeur(0), a.valeur(iR)); }

// R is the fourth argument here (after P, chaines and calepinage); of the equipment, only the
// inverter count and the parallel count are used.
Json longueursEntree(const Arguments& a) {
  const Materiel m = materiel(a, 3);
  return versJson(longueurs(a.valeur(0), a.valeur(1), a.valeur(2), m.nOnd, m.nbP));
}

Json cablesEntree(const Arguments& a) { return cables(a.valeur(0), a.valeur(1), a.valeur(2), materiel(a, 3)); }

Json protectionsEntree(const Arguments& a) {
  return protections(a.valeur(0), a.valeur(1), a.valeur(2), materiel(a, 3));
}

// For this entry R is the fifth argument, because cables and calepinage come before it;
// protections are worked out first from P, chaines and cables and then passed on.
Json nomenclatureEntree(const Arguments& a) {
  const Materiel m = materiel(a, 4);
  const Json p = protections(a.valeur(0), a.valeur(1), a.valeur(2), m);
  return nomenclature(a.valeur(0), a.valeur(1), a.valeur(2), a.valeur(3), p, m);
}

// chaines and calepinage default to null, while cables and R default to an empty object.
Argument P() { return arg::objet("P"); }
Argument chaines() { return arg::valeur("chaines").parDefaut(nullptr); }
Argument calepinage() { return arg::valeur("calepinage").parDefaut(nullptr); }
Argument cablesArg() { return arg::objet("cables").parDefaut(Json::object()); }
Argument equipement() { return arg::objet("R").parDefaut(Json::object()); }

}  // namespace

// Each entry gives a name, a description, its arguments, the shape of its result and a handler;
// the position of an argument in the list is the index its handler reads.
void enregistrerCablage(Table& t) {
  t.ajouter({"TSDim.SECTIONS", "sections normalisées des câbles", {}, "tableau [mm²]", sectionsEntree});
  t.ajouter({"TSDim.CALIBRES", "calibres normalisés des protections", {}, "tableau [A]", calibresEntree});
  // The bounds keep duMax and U strictly positive, and k defaults to 2 within 1 to 2.
  t.ajouter({"TSDim.sectionPour", "section (et câbles en parallèle) pour un courant et une chute de tension maximale",
             {arg::nombre("I", "A").entre(0, 1e6), arg::nombre("duMax", "%").entre(1e-6, 100),
              arg::nombre("L", "m").entre(0, 1e6), arg::nombre("U", "V").entre(1e-6, 1e6),
              arg::nombre("k").parDefaut(2).entre(1, 2)},
             "{S [mm²], n, du [%], texte}", sectionPourEntree});
  t.ajouter({"TSDim.longueurs", "longueurs de câble estimées d'après le calepinage",
             {P(), chaines(), calepinage(), equipement()},
             "{distPV, distTGBT, sol, chaines, dc, dcTot, dcMoy, bat, ac} [m]", longueursEntree});
  t.ajouter({"TSDim.cables", "câbles et protections de chaque liaison ; R facultatif : {pan, ond, bat, reg}",
             {P(), chaines(), calepinage(), equipement()},
             "{lignes, geo, dc, nOnd, bat, ess, ac, cascade, terre, alertes}", cablesEntree});
  t.ajouter({"TSDim.protections", "protections de l'installation ; R facultatif : {pan, ond, bat, reg}",
             {P(), chaines(), cablesArg(), equipement()}, "[[désignation, quantité, caractéristique]]",
             protectionsEntree});
  t.ajouter({"TSDim.nomenclature", "nomenclature du matériel ; R facultatif : {pan, ond, bat, reg}",
             {P(), chaines(), cablesArg(), calepinage(), equipement()}, "[{cat, nom, q, u, dim}]",
             nomenclatureEntree});
}

}  // namespace tessaro
