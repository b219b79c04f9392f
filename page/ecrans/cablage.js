'use strict';
/**
 * TSEcranCablage — the cables and protections of the "Câblage et schémas" tab: one row per link
 * (`R.cables.lignes`: link, cable, length, voltage drop, protection), the cable alerts, the protection
 * devices of the bill of materials, and the place where the single-line diagram is drawn.
 */
globalThis.TSEcranCablage = (() => {
  const E = TSEcrans;

  /** A drop or protection text that says the link is too long gets the warning colour. */
  const horsLimite = (texte) => /trop long/i.test(String(texte ?? ''));

  function cables(R) {
    const lignes = R.cables && Array.isArray(R.cables.lignes) ? R.cables.lignes : [];
    if (!lignes.length) return E.bloc('Câbles et protections', E.vide('Les câbles apparaissent dès que les chaînes et les onduleurs sont dimensionnés.'));
    const corps = lignes.map((l) => {
      const [lien, cable, longueur, chute, protection] = Array.isArray(l) ? l : [];
      const alerte = horsLimite(protection);
      return [lien, cable, longueur, alerte ? { html: TSFormat.h(chute ?? ''), classe: 'alerte' } : chute, alerte ? { html: TSFormat.h(protection ?? ''), classe: 'alerte' } : protection];
    });
    const alertes = (Array.isArray(R.cables.alertes) ? R.cables.alertes : []).map((a) =>
      (typeof a === 'string' ? E.message('orange', a) : E.message(a && a.niveau === 'rouge' ? 'rouge' : 'orange', a && a.txt))).join('');
    return E.bloc('Câbles et protections', `${E.tableau(['Liaison', 'Câble', 'Longueur', 'Chute de tension', 'Protection'], corps, { classe: 'cables' })}${alertes}`);
  }

  function protections(R) {
    const lignes = (Array.isArray(R.nomenclature) ? R.nomenclature : []).filter((l) => l && l.cat === 'Protections');
    if (!lignes.length) return '';
    return E.bloc('Protections', E.tableau(['Appareil', 'Quantité', 'Caractéristiques'], lignes.map((l) => [l.nom, E.fmt(l.q), l.dim ?? ''])));
  }

  /** @returns {string} cables, protections and the diagram's place */
  function resultats(R) {
    return `${cables(R)}${protections(R)}<div id="schema-unifilaire"></div>`;
  }

  if (globalThis.TSApp) {
    const { VUES } = TSApp;
    const precedente = VUES.cablage || (() => '');
    VUES.cablage = (S) => E.remplacerBloc(precedente(S), 'Câbles, protections et schémas',
      `${resultats(S.R || {})}${globalThis.TSMoteurUI ? TSMoteurUI.noteElectrique(S) : ''}`);
  }

  return { resultats };
})();
