'use strict';
/**
 * TSStructureSol — the page side of the ground-mounted steel structure. The design and its sheet are the
 * core's (`R.structure`, `TSStructure.fiche`); this module shows the sheet under the "Toiture et champ 3D"
 * and "Structure et nomenclature" tabs, downloads the truss drawing ("Ferme_structure_au_sol.svg", action
 * `st133svg`) and gives the dossier its version of the sheet (without card or button).
 */
globalThis.TSStructureSol = (() => {
  const E = TSEcrans;

  /** The sheet of the results' structure, "" when the field is not on the ground. */
  function fiche(P, R, pourDossier) {
    if (!R || !R.structure) return '';
    const r = E.appelSur('TSStructure.fiche', [{ site: (P && P.site) || {} }, { structure: R.structure }, Boolean(pourDossier)]);
    return typeof r === 'string' ? r : '';
  }

  function telechargerFerme() {
    const { S } = TSApp;
    if (!S.R || !S.R.structure) return TSApp.toast("Le champ n'est pas posé au sol : pas de structure à dessiner.");
    const svg = E.appelSur('TSStructure.svgFerme', [S.R.structure]);
    if (typeof svg !== 'string') return TSApp.toast('Dessin de la ferme indisponible.');
    TSApp.telecharger('Ferme_structure_au_sol.svg', svg, 'image/svg+xml');
  }

  if (globalThis.TSApp) {
    const { VUES, ACT } = TSApp;
    for (const id of ['champ', 'nomenclature']) {
      const precedente = VUES[id];
      if (precedente) VUES[id] = (S) => precedente(S).replace(/<\/section>\s*$/, `${fiche(S.p, S.R, false)}</section>`);
    }
    ACT.st133svg = telechargerFerme;
  }

  return { fiche };
})();
