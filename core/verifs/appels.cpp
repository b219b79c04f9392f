// Entries of the checks, their corrections and the distribution boards (TSU12).

#include "appel/modules.h"
#include "data/donnees.h"
#include "verifs/coffret.h"
#include "verifs/corrections.h"
#include "verifs/protections.h"
#include "verifs/verifs.h"

namespace tessaro {

namespace {

// Computes the checks from P (argument 0) and R (argument 1) and returns them as their JSON list.
Json verifsEntree(const Arguments& a) { return verifs::versJson(verifs::verifs(a.valeur(0), a.valeur(1))); }

Json coffretEntree(const Arguments& a) { return verifs::coffret(a.valeur(0), a.valeur(1)); }

// The points of R.verifs when the results carry them, else the checks computed from P and R.
std::vector<verifs::Point> pointsDe(const Json& projet, const Json& R) {
  // When R.verifs is an array, its points are rebuilt field by field (g, e, t, fix, and obl, which
  // is false when absent). Corrections and the dossier decision then act on the points the caller
  // already holds rather than on recomputed ones.
  const Json& liste = champ(R, "verifs");
  if (!liste.is_array()) return verifs::verifs(projet, R);
  std::vector<verifs::Point> points;
  for (const Json& p : liste)
    points.push_back({std::string(texte(champ(p, "g"))), std::string(texte(champ(p, "e"))),
                      std::string(texte(champ(p, "t"))), std::string(texte(champ(p, "fix"))),
                      booleen(champ(p, "obl"), false)});
  return points;
}

Json corrigerEntree(const Arguments& a) {
  // The project is copied so that corriger can change it; the changed copy is returned as P
  // together with the message.
  Json projet = a.valeur(0);
  const std::string message = verifs::corriger(projet, a.valeur(1), donnees::integrees(), a.texte(2));
  return {{"P", std::move(projet)}, {"message", message}};
}

Json corrigerToutEntree(const Arguments& a) {
  Json projet = a.valeur(0);
  const std::vector<std::string> messages =
      verifs::corrigerTout(projet, a.valeur(1), donnees::integrees(), pointsDe(a.valeur(0), a.valeur(1)));
  return {{"P", std::move(projet)}, {"messages", messages}};
}

// The answer depends only on the points, whether stored in R.verifs or computed.
Json peutDossierEntree(const Arguments& a) { return verifs::peutDossier(pointsDe(a.valeur(0), a.valeur(1))); }

Json protectionsEntree(const Arguments& a) {
  Json r = Json::array();
  for (const verifs::Protection& p : verifs::protections(a.valeur(0), a.valeur(1)))
    r.push_back({{"cle", p.cle}, {"texte", p.texte}, {"fournie", p.fournie}});
  return r;
}

// P is a required object, while R defaults to an empty object, so these entries accept a call
// without results.
Argument P() { return arg::objet("P"); }
Argument R() { return arg::objet("R").parDefaut(Json::object()); }

}  // namespace

// Registers six entries under the TSU12 prefix, each with its name, description, arguments, the
// shape of its output and its handler.
void enregistrerVerifs(Table& t) {
  t.ajouter({"TSU12.verifs", "vérifications du projet, groupe par groupe", {P(), R()}, "[{g, e, t, fix, obl}]",
             verifsEntree});
  t.ajouter({"TSU12.coffret", "coffrets DC et AC (ou TGBT) avec leurs appareils et leurs tailles", {P(), R()},
             "{dc, ac: [[nom, qté, modules, caractéristiques]], tdc, tac: {modules, reserve, coffret}, tgbt}",
             coffretEntree});
  // Unlike the other entries, corriger takes R without a default and takes a third text argument,
  // the fix to apply.
  t.ajouter({"TSU12.corriger", "une correction appliquée au projet", {P(), arg::objet("R"), arg::texte("fix")},
             "{P, message}", corrigerEntree});
  t.ajouter({"TSU12.corrigerTout", "toutes les corrections automatiques des points non conformes (R.verifs)",
             {P(), R()}, "{P, messages}", corrigerToutEntree});
  t.ajouter({"TSU12.protections",
             "protections obligatoires dues par le projet (R.chaines, R.nomenclature, R.coffret), fournies ou non",
             {P(), R()}, "[{cle, texte, fournie}]", protectionsEntree});
  t.ajouter({"TSU12.peutDossier", "le dossier peut-il être produit (aucune protection obligatoire manquante)",
             {P(), R()}, "booléen", peutDossierEntree});
}

}  // namespace tessaro
