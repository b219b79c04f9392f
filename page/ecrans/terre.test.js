'use strict';
/**
 * The earthing tab, its A3 diagram and its dossier chapter, on the results the core computed for the test
 * projects (build/essais, guarded by the results contract), with the engine's calls answered by the CLI.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { chargerScripts } = require('../shell/charger-essai.js');
const { NOMS, etatEssai, coeurNatif } = require('../shell/contrat-essai.js');

globalThis.TSCore = coeurNatif;
chargerScripts('format.js');
const executer = (f) => vm.runInThisContext(fs.readFileSync(path.join(__dirname, '..', f), 'utf8'), { filename: f });
['ecrans/commun.js', 'schema/modele.js', 'ecrans/terre.js', 'rapport/images.js', 'rapport/rapport.js'].forEach(executer);
const { TSTerre, TSRapport, TSFormat } = globalThis;
const { nf, h } = TSFormat;

const PIEGE = '<img src=x onerror=alert(1)>';

test('every test project: the diagram, the tab and the chapter print the core\'s figures, nothing broken', () => {
  for (const nom of NOMS) {
    const { P, R } = etatEssai(nom);
    const t = R.terre;
    assert.ok(t, `${nom} : R.terre`);
    const dessin = TSTerre.svg(P, R);
    for (const calque of ['CADRE', 'EQUIP', 'PE', 'TEXTES']) assert.ok(dessin.includes(`data-calque="${calque}"`), `${nom} : ${calque}`);
    assert.ok(dessin.includes('viewBox="0 0 420 297"'), nom);
    assert.ok(dessin.includes(h(`${t.sol.txt} – R = ${nf(t.sol.R, 1)} Ω`)), `${nom} : légende des piquets`);
    assert.ok(dessin.includes(h(TSTerre.plan(P))), nom);
    assert.equal(dessin.includes('Batteries'), Boolean(R.bat), `${nom} : boîte Batteries`);
    const vue = TSTerre.vue({ p: P, R });
    const chapitre = TSTerre.chapitre(P, R);
    for (const e of t.etapes) {
      assert.ok(chapitre.includes(h(`${e.id} – ${e.titre}`)), `${nom} : ${e.id}`);
      assert.ok(vue.includes(h(e.res)), `${nom} : ${e.id} dans l'onglet`);
    }
    for (const html of [dessin, vue, chapitre]) assert.doesNotMatch(html, /NaN|undefined|\[object/, nom);
  }
});

test('the example: one rod of 2 m in clay prints 47,0 Ω, the same figure as the engine\'s electrical calculation', () => {
  const { P, R } = etatEssai('exemple');
  assert.equal(nf(R.terre.R1, 1), '47,0');
  assert.match(TSTerre.chapitre(P, R), /R1 = 47,0 Ω/);
  const elec = TSCore.appel('TSElec.terre', [{ rhoSol: 100, Lpiquet: 2, dPiquet: 0.016 }]);
  assert.equal(nf(elec.r1, 1), '47,0');
  const seul = TSCore.appel('TSTerre.piquet', [100, 2, 0.016, 1]);
  assert.equal(nf(seul.R1, 1), '47,0');
});

test('drawing number, title block and escaping of the project texts', () => {
  assert.equal(TSTerre.plan({ nom: 'Gombe', site: { ville: 'Site 14 Matadi' } }), 'VDR-GMB-S14-TER-01');
  assert.equal(TSTerre.plan({ nom: 'Gombe', uni: { site: '3' } }), 'VDR-GMB-S3-TER-01');
  const { P, R } = etatEssai('exemple');
  P.nom = PIEGE;
  P.adresse = PIEGE;
  const dessin = TSTerre.svg(P, R, { date: '02/01/2027' });
  assert.ok(!dessin.includes(PIEGE));
  assert.ok(dessin.includes('Soumissionnaire à renseigner'));
  assert.ok(dessin.includes('Format A3 – Échelle : Sans – Date : 02/01/2027'));
  assert.ok(dessin.includes('RÉSULTATS DU CALCUL'));
  assert.ok(dessin.includes('BARRETTE PRINCIPALE DE TERRE (MET)'));
  const page = TSTerre.pageHtml(P, R);
  assert.match(page, /@page\{size:A3 landscape;margin:0\}/);
  assert.equal((page.match(/<svg/g) || []).length, 1);
});

test('without a design: no diagram, the chapter and the tab say the calculation is impossible', () => {
  const { P, R } = etatEssai('exemple');
  R.terre = null;
  assert.equal(TSTerre.svg(P, R), '');
  assert.equal(TSTerre.chapitre(P, R), '<p>Calcul impossible : données incomplètes.</p>');
  assert.match(TSTerre.vue({ p: P, R }), /Calcul impossible : données incomplètes\./);
  // The core leaves R.terre null for a rod of no length, and keeps the AC surge protector to check.
  const echec = TSCore.appel('TSTerre.appliquer', [{ terre: { Lpiquet: 0 } }, { notes: [], nomenclature: [
    { cat: 'Terre', nom: 'Parafoudre AC type 2', q: 1, u: 'pce', dim: '2P 230 V – à vérifier' }] }]);
  assert.equal(echec.terre, null);
  assert.equal(echec.nomenclature[0].dim, '2P 230 V – à vérifier');
});

test('the dossier holds the earthing chapter and its A3 plate, or the sentence when the design failed', () => {
  const { P, R } = etatEssai('exemple');
  const html = TSRapport.generer({ S: { p: P, R, img: {} } });
  assert.match(html, /<h2>\d+\. Mise à la terre et parafoudres<\/h2>/);
  assert.match(html, /<section class="a3"><h2>\d+\. Schéma de mise à la terre \(A3\)<\/h2><div class="planche"><svg/);
  R.terre = null;
  const sans = TSRapport.generer({ S: { p: P, R, img: {} } });
  assert.match(sans, /Mise à la terre et parafoudres<\/h2><p>Calcul impossible : données incomplètes\.<\/p>/);
  assert.doesNotMatch(sans, /Schéma de mise à la terre \(A3\)<\/h2>/);
});
