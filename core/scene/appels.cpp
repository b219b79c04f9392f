// Entries of the scene geometry (TSScene): roof faces, panel layout, obstacle volumes, equipment place,
// and the yearly shading study with its key and the engine's shading table.

#include "appel/modules.h"
#include "data/donnees.h"
#include "scene/calepinage.h"
#include "scene/emplacements.h"
#include "scene/etude.h"
#include "scene/faces.h"
#include "scene/volumes.h"

namespace tessaro {

namespace {

using namespace scene;

// The panel record is resolved once and used both to size the panels and to be copied into every
// written panel.
Json layout(const Json& P, int voulu, const Json& tsdata) {
  const Json& pan = panneauDuProjet(P, tsdata);
  return ecrireCalepinage(calepinage(P, voulu, pan, tsdata), pan);
}

Json calepinageEntree(const Arguments& args) {
  // The catalogue argument is merged with custom data before the panel record is looked up. The
  // count is bounded to 0–1e6 at registration.
  return layout(args.valeur(0), static_cast<int>(args.entier(1)), donnees::avecPerso(args.valeur(2)));
}

Json facesEntree(const Arguments& args) {
  const Json& P = args.valeur(0);
  const Batiment b = lireBatiment(P);
  Json t = Json::array();
  // Each face is written with the building rotation, so its geometry matches the rotated layout.
  for (const Face& f : faces(b, lireReglagesChamp(P))) t.push_back(ecrireFace(f, b.rot));
  return t;
}

Json obstaclesEntree(const Arguments& args) {
  // The flag adds the building's own volume to the obstacles. Shapes come from the built-in data
  // only.
  return ecrireObstacles(obstacles(args.valeur(0), args.booleen(1), donnees::integrees()));
}

Json emplacementsEntree(const Arguments& args) { return ecrireEmplacement(emplacements(args.valeur(0))); }

// The layout the study works on: the given one, else the project's for `n` panels (the options', else
// the field's manual count, else as many as the surface takes).
Json calepinageEtudie(const Json& P, const Json& options, const Json& tsdata) {
  const Json& donne = champ(options, "calepinage");
  // A layout given in the options is used as is, without being recomputed or checked.
  if (donne.is_object()) return donne;
  int n = static_cast<int>(entier(champ(options, "n"), 0));
  if (n <= 0) n = static_cast<int>(entier(champ(champ(P, "champ"), "n"), 0));
  // With no count anywhere, a first layout of zero panels only supplies the capacity. Example:
  // capacite 24 leads to a second layout of 24 panels.
  if (n <= 0) n = static_cast<int>(entier(champ(layout(P, 0, tsdata), "capacite"), 0));
  return layout(P, n, tsdata);
}

Json etudeEntree(const Arguments& args) {
  const Json& P = args.valeur(0);
  const Json& options = args.valeur(1);
  const Json& tsdata = donnees::avecPerso(champ(options, "catalogue"));
  const Json cal = calepinageEtudie(P, options, tsdata);
  // Missing monthly weather returns an error object in place of the study. The layout above is
  // built first regardless.
  if (!meteoPresente(P)) return erreur("Pas de météo mensuelle (12 valeurs d'irradiation) dans le projet.");
  // The study reads the built-in data, while the layout used the catalogue with custom entries.
  const EtudeCalculee e = calculerEtude(P, cal, donnees::integrees(), calc::lireOptionsEtude(options));
  return {{"cle", e.cle}, {"etude", e.etude}, {"tableOmbre", e.tableOmbre}};
}

Json cleEntree(const Arguments& args) {
  const Json& P = args.valeur(0);
  const Json& cal = args.valeur(1);
  const calc::Champ c = champEtude(P, cal, donnees::integrees());
  // The key uses the panel record of the first panel, which ecrireCalepinage copies into every
  // panel.
  return cleEtude(P, c, champ(element(champ(cal, "panneaux"), 0), "pan"), calc::lireOptionsEtude(args.valeur(2)));
}

Argument projet() { return arg::objet("P"); }

}  // namespace

void enregistrerScene(Table& table) {
  // Each entry gives a name, a description, typed arguments with bounds or defaults, the result
  // shape and the handler.
  table.ajouter({"TSScene.calepinage", "calepinage des panneaux sur la toiture ou en rangées (au sol, toit plat)",
                 {projet(), arg::entier("wanted").entre(0, 1e6), arg::valeur("catalogue").parDefaut(nullptr)},
                 "{panneaux: [{id, pts, centre, n, incl [°], az [°], pan, haut [m], rangee}], rangees, "
                 "rangeesInfo: [{n, long [m], face}], capacite, faces, pitch [m], longueurInclinee [m], "
                 "inclRangee [°], incl [°], az [°], note}",
                 calepinageEntree});
  table.ajouter({"TSScene.faces", "faces pouvant recevoir des panneaux (sol, dalle, pans de toiture)", {projet()},
                 "[{nom, sol, origine, axeX, axeV, n, largeur [m], longueur [m], hauteur [m], retrait [m], incl, az}]",
                 facesEntree});
  table.ajouter({"TSScene.obstacles", "volumes d'ombrage des obstacles (et du bâtiment si demandé)",
                 {projet(), arg::booleen("withBuilding").parDefaut(false)},
                 "[{forme \"boite\", min, max, op} | {forme \"cyl\", c, r, y0, y1, op} | {forme \"sphere\", c, r, op} "
                 "| {forme \"cone\", c, r, h, op}]",
                 obstaclesEntree});
  table.ajouter({"TSScene.emplacements", "emplacement des équipements (point de base, direction de face)", {projet()},
                 "{base [m], dir, along, rot [°], position, sol, hauteur [m]}", emplacementsEntree});
  // The options default to an empty object, so a call without options picks its layout through the
  // fallbacks of calepinageEtudie.
  table.ajouter({"TSScene.etude", "étude d'ombrage annuelle du calepinage et table d'ombrage du moteur",
                 {projet(), arg::objet("options").parDefaut(Json::object())},
                 "{cle, etude, tableOmbre: {lin, elec} ou null} ; options : {calepinage, n, mismatch [%], "
                 "cablesDC [%], catalogue}",
                 etudeEntree});
  table.ajouter({"TSScene.cleEtude", "clé de l'étude d'ombrage (toutes ses entrées)",
                 {projet(), arg::objet("calepinage"), arg::objet("options").parDefaut(Json::object())},
                 "texte", cleEntree});
}

}  // namespace tessaro
