'use strict';
/**
 * Prints the time to generate the single-line sheet (model, drawing, label placement, dress and check,
 * SVG) and to write its DXF, for test projects with the results the build computed for them
 * (build/essais): `node page/schema/mesurer.js`.
 */
const { performance } = require('node:perf_hooks');
const { chargerScripts } = require('../shell/charger-essai.js');
const { etatEssai } = require('../shell/contrat-essai.js');

chargerScripts('format.js', '../schema/police.js', '../schema/police-largeurs.js', '../schema/feuille.js', '../schema/dxf.js', '../schema/symboles.js', '../schema/modele.js',
  '../schema/dessin.js', '../schema/habillage.js', '../schema/uni.js');

function mesurer(nom, faire, n = 50) {
  for (let i = 0; i < 5; i++) faire();
  const debut = performance.now();
  for (let i = 0; i < n; i++) faire();
  console.log(`${nom.padEnd(34)} ${((performance.now() - debut) / n).toFixed(2)} ms`);
}

for (const nom of ['exemple', 'hybride-groupe', 'sept-onduleurs', 'couplage-ac', 'bus-dc']) {
  const { P, R } = etatEssai(nom);
  const r = TSUni.generer(P, R, { date: '2026-12-15' });
  console.log(`${nom} : format ${r.format}, ${r.feuille.items.length} éléments, SVG ${r.svg.length} caractères`);
  mesurer(`  generer (modèle → SVG)`, () => TSUni.generer(P, R, { date: '2026-12-15' }));
  mesurer(`  dxf`, () => TSUni.dxf(r.feuille));
}
