// Entries of the ground-mounted steel structure (TSStructure).

#include "appel/modules.h"
#include "structure/structure.h"

namespace tessaro {

namespace {

// Each entry reads its inputs by position, as declared in the table below: 0 is P, 1 is R.
Json auSolEntree(const Arguments& a) { return structure::auSol(a.valeur(0)); }
Json calculEntree(const Arguments& a) { return structure::calcul(a.valeur(0), a.valeur(1)); }

// The sheet of R.structure (else of the structure computed from P and R); "" when there is none.
Json ficheEntree(const Arguments& a) {
  // A stored R.structure is used as it is; only when it is absent is the structure computed again.
  const Json& stocke = champ(a.valeur(1), "structure");
  const Json s = stocke.is_object() ? stocke : structure::calcul(a.valeur(0), a.valeur(1));
  // A missing latitude counts as 0, which gives the due-south orientation in the sheet.
  const double latitude = nombre(champ(champ(a.valeur(0), "site"), "lat"), 0);
  // The third argument, false by default, returns the sheet without its surrounding block and
  // button.
  return structure::fiche(s, latitude, a.booleen(2));
}

Json svgFermeEntree(const Arguments& a) { return structure::svgFerme(a.valeur(0)); }
Json svgTableEntree(const Arguments& a) { return structure::svgTable(a.valeur(0)); }

Json decoupeEntree(const Arguments& a) {
  std::vector<double> pieces;
  // Non-numeric or non-positive lengths are dropped before the bars are counted.
  for (const Json& p : a.valeur(0))
    if (nombre(p, 0) > 0) pieces.push_back(nombre(p, 0));
  const structure::Decoupe d = structure::decoupe(std::move(pieces));
  return {{"barres", d.barres}, {"chute", d.chute}};
}

Json profilsEntree(const Arguments&) { return structure::profils(); }

Argument P() { return arg::objet("P"); }
// R defaults to an empty object, so entries can run with P alone.
Argument R() { return arg::objet("R").parDefaut(Json::object()); }

}  // namespace

// Each entry gives its public name, a description, its arguments, the shape of its result and its
// handler.
void enregistrerStructure(Table& t) {
  t.ajouter({"TSStructure.auSol", "le champ est-il posé au sol ?", {P()}, "booléen", auSolEntree});
  t.ajouter({"TSStructure.calcul", "structure acier d'un champ au sol : fermes, pannes, croix, plots, barres de 6 m, boulons",
             {P(), R()},
             "{Dp [m], incl [°], hA, hB, dx [m], coupes, tables, totaux, profils, beton, boulons, pas, allee [m], acier [kg]} "
             "ou null",
             calculEntree});
  t.ajouter({"TSStructure.fiche", "fiche de réalisation de la structure au sol (HTML)",
             {P(), R(), arg::booleen("pourDossier").parDefaut(false)}, "HTML", ficheEntree});
  t.ajouter({"TSStructure.svgFerme", "coupe cotée d'une ferme (SVG 760 × 500)", {arg::objet("structure")}, "SVG",
             svgFermeEntree});
  t.ajouter({"TSStructure.svgTable", "vue de dessus de la table la plus longue (SVG 760 × 220)", {arg::objet("structure")},
             "SVG", svgTableEntree});
  t.ajouter({"TSStructure.decoupe", "barres de 6 m pour couper des pièces", {arg::tableau("pieces")},
             "{barres, chute [m]}", decoupeEntree});
  t.ajouter({"TSStructure.PROFILS", "profilés de la structure", {}, "[{cle, nom, kgm}]", profilsEntree});
}

}  // namespace tessaro
