// Entries of the site architecture (TSArchi), the transfer switches (TSCascade) and the sources and
// main board (TSSources).

#include "appel/modules.h"
#include "sources/archi.h"
#include "sources/cascade.h"
#include "sources/liste.h"
#include "sources/tgbt.h"

namespace tessaro {

namespace {

using namespace sources;

// Each lambda reads its arguments by position, so the order of the list given to ajouter, such as
// {P(), R()}, decides what a.valeur(0) and a.valeur(1) hold.
Argument P() { return arg::objet("P"); }
// R falls back to an empty JSON object when not supplied, so entries that take it still run on P
// alone.
Argument R() { return arg::objet("R").parDefaut(Json::object()); }

// Numbers the switches from 1 in the order of m.ats: a montage with three switches gives reps
// ATS1, ATS2 and ATS3, each with its e value.
Json montageJson(const Montage& m) {
  Json ats = Json::array();
  for (std::size_t k = 0; k < m.ats.size(); ++k)
    ats.push_back({{"rep", "ATS" + std::to_string(k + 1)}, {"e", m.ats[k].e}});
  return {{"mode", m.mode}, {"ats", std::move(ats)}, {"final", m.final}, {"erreurs", m.erreurs}};
}

// Turns a calibre list into a JSON array of numbers.
Json listeJson(const std::vector<double>& l) { return Json(l); }

// Each entry gives a name, a description, its arguments, a text of the returned shape and the
// function to run.
void archi(Table& t) {
  t.ajouter({"TSArchi.type", "type d'architecture du site", {P(), R()}, "texte",
             [](const Arguments& a) -> Json { return typeArchi(a.valeur(0), a.valeur(1)); }});
  t.ajouter({"TSArchi.nom", "texte du type d'architecture", {P(), R()}, "texte",
             [](const Arguments& a) -> Json { return nomArchi(a.valeur(0), a.valeur(1)); }});
  t.ajouter({"TSArchi.NOMS", "types d'architecture", {}, "[[code, texte]]",
             [](const Arguments&) -> Json { return nomsArchi(); }});
  t.ajouter({"TSArchi.CLASSES", "classes de charges", {}, "{code: {nom, exemples}}",
             [](const Arguments&) -> Json { return classesCharges(); }});
  t.ajouter({"TSArchi.classe", "classe d'une ligne de charge", {arg::objet("charge")}, "texte",
             [](const Arguments& a) -> Json { return classe(a.valeur(0)); }});
  t.ajouter({"TSArchi.charges", "totaux par classe de charges", {P()}, "{code: {nom, kw, kwh, n}}",
             [](const Arguments& a) -> Json { return charges(a.valeur(0)); }});
  t.ajouter({"TSArchi.delestables", "circuits délestés", {P()}, "texte",
             [](const Arguments& a) -> Json { return delestables(a.valeur(0)); }});
  t.ajouter({"TSArchi.aDelester", "le site a-t-il des charges délestables", {P()}, "booléen",
             [](const Arguments& a) -> Json { return aDelester(a.valeur(0)); }});
  // arrivee takes only an architecture code, so the code is first computed here from P and R.
  t.ajouter({"TSArchi.arrivee", "arrivée des sources après les inverseurs", {P(), R()}, "texte",
             [](const Arguments& a) -> Json { return arrivee(typeArchi(a.valeur(0), a.valeur(1))); }});
  // delestageParQui needs both the project, for its equipment brand, and the computed architecture
  // code.
  t.ajouter({"TSArchi.delestageParQui", "qui commande le délestage", {P(), R()}, "texte",
             [](const Arguments& a) -> Json {
               return delestageParQui(a.valeur(0), typeArchi(a.valeur(0), a.valeur(1)));
             }});
}

void cascade(Table& t) {
  t.ajouter({"TSCascade.calc", "inverseurs de sources et règle de calibre unique", {P(), R()},
             "{tri, Uc [V], kvaCh [kVA], Ich [A], sources, ats, final, mode, erreurs, q0 [A], calInv [A], Iinv [A], "
             "nOnd, bus [A], busJustif, Ipcs [A], archi, arrivee, geConseil [kVA], notes, texte}",
             [](const Arguments& a) -> Json { return calc(a.valeur(0), a.valeur(1)); }});
  // The argument itself bounds n to 0–50, and the value is then narrowed to int for montage.
  t.ajouter({"TSCascade.montage", "montage des inverseurs pour n sources", {P(), arg::entier("n").entre(0, 50)},
             "{mode, ats [{rep, e}], final, erreurs}",
             [](const Arguments& a) -> Json { return montageJson(montage(a.valeur(0), static_cast<int>(a.entier(1)))); }});
  t.ajouter({"TSCascade.liste", "sources non solaires ordonnées (S1, S2…)", {P()}, "[{type, nom, kva, prio}]",
             [](const Arguments& a) -> Json { return versJson(nonSolaires(a.valeur(0))); }});
  t.ajouter({"TSCascade.texte", "texte du montage", {arg::objet("resultat")}, "texte",
             [](const Arguments& a) -> Json { return texteCascade(a.valeur(0)); }});
  // The list arrives as JSON; each element goes through nombre, with 0 as the second argument,
  // before sup searches the list.
  t.ajouter({"TSCascade.sup", "première valeur de la liste ≥ x (au-delà : centaine supérieure)",
             {arg::tableau("liste"), arg::nombre("x")}, "nombre", [](const Arguments& a) -> Json {
               std::vector<double> l;
               for (const Json& v : a.valeur(0)) l.push_back(nombre(v, 0));
               return sup(l, a.nombre(1));
             }});
  // The three calibre tables take no arguments and return the fixed lists from listeCAL,
  // listeCAL_ATS and listeBUS.
  t.ajouter({"TSCascade.CAL", "calibres des disjoncteurs [A]", {}, "[A]",
             [](const Arguments&) -> Json { return listeJson(listeCAL()); }});
  t.ajouter({"TSCascade.CAL_ATS", "calibres des inverseurs [A]", {}, "[A]",
             [](const Arguments&) -> Json { return listeJson(listeCAL_ATS()); }});
  t.ajouter({"TSCascade.BUS", "calibres des jeux de barres [A]", {}, "[A]",
             [](const Arguments&) -> Json { return listeJson(listeBUS()); }});
  // The kVA argument is bounded to 0–1 000 000.
  t.ajouter({"TSCascade.geStd", "taille normalisée de groupe ≥ kVA", {arg::nombre("kva", "kVA").entre(0, 1e6)},
             "kVA", [](const Arguments& a) -> Json { return geStd(a.nombre(0)); }});
}

void sourcesEtTgbt(Table& t) {
  // Returns the whole computation for the project P and the results R; the shape text lists the
  // fields a caller may read.
  t.ajouter({"TSSources.calcul", "sources, inverseur, TGBT (contenu, armoire, masse, pertes), échanges, carburant",
             {P(), R()},
             "{tri, U [V], kw, kva, I [A], poles, lignes, ordonnees, Imax [A], calATS [A], archiTxt, archi, archiNom, "
             "modeles, geRec [kVA], geModeles, logique, contenu, armoire, masse [kg], pertes [W], dissipation [W], "
             "ventilation, echanges, carburant, classes, delestables, texte, notes, alertes}",
             [](const Arguments& a) -> Json { return calcul(a.valeur(0), a.valeur(1)); }});
  // sources goes through lire and defaut through parDefaut; versJson gives both the same JSON
  // shape.
  t.ajouter({"TSSources.sources", "sources du projet (sa liste, sinon celle par défaut)", {P()},
             "[{type, nom, kva, prio}]", [](const Arguments& a) -> Json { return versJson(lire(a.valeur(0))); }});
  t.ajouter({"TSSources.defaut", "sources par défaut", {P()}, "[{type, nom, kva, prio}]",
             [](const Arguments& a) -> Json { return versJson(parDefaut(a.valeur(0))); }});
  // ordre sorts a list passed directly as an argument, converted from JSON first, whereas
  // ordonnees sorts the project's own sources.
  t.ajouter({"TSSources.ordre", "liste triée par priorité", {arg::tableau("liste")}, "[{type, nom, kva, prio}]",
             [](const Arguments& a) -> Json { return versJson(ordre(depuisJson(a.valeur(0)))); }});
  t.ajouter({"TSSources.ordonnees", "sources du projet triées par priorité", {P()}, "[{type, nom, kva, prio}]",
             [](const Arguments& a) -> Json { return versJson(ordonnees(a.valeur(0))); }});
  // The three equipment libraries take no arguments.
  t.ajouter({"TSSources.ATS", "gammes d'inverseurs", {}, "[{fab, gamme, min, max, remarque}]",
             [](const Arguments&) -> Json { return bibliothequeATS(); }});
  t.ajouter({"TSSources.ARM", "gammes d'armoires", {}, "[{fab, gamme, imax, tailles, ip}]",
             [](const Arguments&) -> Json { return bibliothequeARM(); }});
  t.ajouter({"TSSources.GE", "groupes électrogènes", {}, "[{fab, modeles}]",
             [](const Arguments&) -> Json { return bibliothequeGE(); }});
}

}  // namespace

// Adds the architecture, transfer-switch and sources groups to the same table, in that order.
void enregistrerSources(Table& t) {
  archi(t);
  cascade(t);
  sourcesEtTgbt(t);
}

}  // namespace tessaro
