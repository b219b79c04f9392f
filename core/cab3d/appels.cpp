// Entries of the technical room in 3D (TSCab3D).

#include "appel/modules.h"
#include "cab3d/cab3d.h"

namespace tessaro {

namespace {

Json modeleEntree(const Arguments& a) { return cab3d::modele(a.valeur(0), a.valeur(1)); }
Json controlerEntree(const Arguments& a) {
  return cab3d::controler(a.valeur(0), a.texte(1), a.texte(2), a.valeur(3));
}
Json bilanEntree(const Arguments& a) { return cab3d::bilan(a.valeur(0), a.valeur(1)); }
Json listeCablesEntree(const Arguments& a) { return cab3d::listeCables(a.valeur(0), a.valeur(1)); }
Json traceEntree(const Arguments& a) {
  return cab3d::trace(a.valeur(0), a.texte(1), a.texte(2), static_cast<int>(a.entier(3)));
}
Json cheminsEntree(const Arguments& a) {
  return cab3d::chemins(champ(a.valeur(0), "modele"), champ(a.valeur(0), "faits"));
}
Json rayonEntree(const Arguments& a) { return cab3d::rayonCable(a.nombre(0)); }
Json fluxEntree(const Arguments& a) { return cab3d::flux(a.valeur(0), a.valeur(1), a.nombre(2)); }
Json supportsEntree(const Arguments& a) { return cab3d::supports(a.valeur(0), a.valeur(1)); }
Json typeSupportEntree(const Arguments& a) {
  return cab3d::typeSupport(a.valeur(0), a.valeur(1), static_cast<int>(a.entier(2)));
}
// The sheet of R.supports (else of the supports computed from P and R); "" when there are none.
Json ficheEntree(const Arguments& a) {
  const Json& stocke = champ(a.valeur(1), "supports");
  return cab3d::fiche(stocke.is_object() ? stocke : cab3d::supports(a.valeur(0), a.valeur(1)), a.booleen(2));
}
Json devisEntree(const Arguments& a) {
  const Json& stocke = champ(a.valeur(1), "supports");
  return cab3d::devis(stocke.is_object() ? stocke : cab3d::supports(a.valeur(0), a.valeur(1)));
}
Json couleursEntree(const Arguments&) { return cab3d::couleurs(); }
Json cornieresEntree(const Arguments&) { return cab3d::cornieres(); }
Json cleEntree(const Arguments& a) { return cab3d::cle(a.texte(0), a.texte(1)); }

Argument P() { return arg::objet("P"); }
Argument R() { return arg::objet("R").parDefaut(Json::object()); }
Argument modele() { return arg::objet("modele"); }
Argument faits() { return arg::tableau("faits").parDefaut(Json::array()); }

}  // namespace

void enregistrerCab3d(Table& t) {
  t.ajouter({"TSCab3D.modele", "local technique : appareils, bornes, liaisons proposées, batteries et support", {P(), R()},
             "{local, E, ports, liens, notes, bats, support}", modeleEntree});
  t.ajouter({"TSCab3D.controler", "règle de l'atelier pour raccorder deux bornes",
             {modele(), arg::texte("a"), arg::texte("b"), faits()}, "{ok, msg}", controlerEntree});
  t.ajouter({"TSCab3D.bilan", "raccordements faits comparés aux liaisons proposées", {modele(), faits()},
             "{ok, total, manque, trop, note (/20 ou « — »)}", bilanEntree});
  t.ajouter({"TSCab3D.listeCables", "liste des câbles (faits, sinon proposés)", {modele(), faits()},
             "[{de, vers, cable, S [mm²], coul, L [m], rem}]", listeCablesEntree});
  t.ajouter({"TSCab3D.trace", "cheminement d'une liaison dans la goulotte",
             {modele(), arg::texte("a"), arg::texte("b"), arg::entier("k").parDefaut(0).entre(0, 1e6)},
             "{pts [[x, y, z] m], L [m]} ou null", traceEntree});
  t.ajouter({"TSCab3D.chemins", "cheminements de toutes les liaisons (faites, sinon proposées)",
             {arg::objet("{modele, faits}")}, "[{a, b, k, pts, rayon [m], coul, rayure, L [m]}]", cheminsEntree});
  t.ajouter({"TSCab3D.rayon", "rayon d'un câble dessiné", {arg::nombre("S", "mm²")}, "m", rayonEntree});
  t.ajouter({"TSCab3D.flux", "flux de la journée type à une heure", {P(), R(), arg::nombre("heure", "h").parDefaut(12)},
             "{h, pv, maison, soc, reseau, groupe, perdu, net [W], charge, particules}", fluxEntree});
  t.ajouter({"TSCab3D.supports", "support des batteries : dimensions, cornière, nomenclature, conseils", {P(), R()},
             "{type, titre, dimensions, lignes, conseils, …} ou null", supportsEntree});
  t.ajouter({"TSCab3D.typeSupport", "type de support d'un parc de batteries",
             {P(), arg::objet("batterie").parDefaut(Json::object()), arg::entier("n").parDefaut(1)},
             "« rack », « socle », « mur » ou « » (batterie intégrée)", typeSupportEntree});
  t.ajouter({"TSCab3D.fiche", "fiche technique des supports des batteries (HTML)",
             {P(), R(), arg::booleen("pourDossier").parDefaut(false)}, "HTML", ficheEntree});
  t.ajouter({"TSCab3D.devis", "devis des supports des batteries (feuilles du classeur)", {P(), R()},
             "[{nom, lignes}]", devisEntree});
  t.ajouter({"TSCab3D.COUL", "couleurs des conducteurs", {}, "{+, -, L, N, PE, rayure}", couleursEntree});
  t.ajouter({"TSCab3D.CORNIERES", "cornières des racks", {}, "[{nom, kgm [kg/m], charge [kg par niveau]}]", cornieresEntree});
  t.ajouter({"TSCab3D.cle", "clé d'une paire de bornes (non ordonnée)", {arg::texte("a"), arg::texte("b")}, "texte",
             cleEntree});
}

}  // namespace tessaro
