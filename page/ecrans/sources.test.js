'use strict';
/**
 * The "Sources et TGBT" tab, the board's views and the dossier chapter, on the results the core computed
 * for the test projects (build/essais, guarded by the results contract); edits recomputed by the CLI.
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
['ecrans/commun.js', 'schema/modele.js', 'ecrans/terre.js', 'ecrans/sources.js', 'rapport/images.js', 'rapport/rapport.js'].forEach(executer);
const { TSSources, TSRapport, TSFormat } = globalThis;
const { nf, h } = TSFormat;

const PIEGE = '<img src=x onerror=alert(1)>';

test('every test project: the tab, the views and the chapter print the core\'s figures, nothing broken', () => {
  for (const nom of NOMS) {
    const { P, R } = etatEssai(nom);
    const res = R.sources;
    assert.ok(res, `${nom} : R.sources`);
    const vue = TSSources.contenu({ p: P, R });
    for (const l of res.lignes) assert.ok(vue.includes(h(l.nom)), `${nom} : ${l.nom}`);
    for (const d of res.contenu) assert.ok(vue.includes(h(d.car)), `${nom} : ${d.rep}`);
    const face = TSSources.vueFace(res);
    for (const d of res.contenu) assert.ok(face.includes(`data-rep="${h(d.rep)}"`), `${nom} : ${d.rep} en face`);
    // every device stays inside the enclosure's height
    for (const d of TSSources.placer(res)) assert.ok(d.y + d.h <= res.armoire.h * Math.max(1, res.armoire.colonnes), `${nom} : ${d.rep}`);
    const v3d = TSSources.vue3d(res, 35, 20);
    assert.match(v3d, /width="1320" height="840"/);
    const chapitre = TSSources.chapitre(P, R);
    assert.equal(Boolean(chapitre), TSSources.aChapitre(res), nom);
    for (const html of [vue, face, v3d, chapitre]) assert.doesNotMatch(html, /NaN|undefined|\[object|Infinity/, nom);
  }
});

test('a grid and a generator: the switch of the cascade in the tab, the chapter, the board and the single-line diagram', () => {
  const { P, R } = etatEssai('hybride-groupe');
  const ats = R.cables.cascade.ats;
  assert.equal(ats.length, 1);
  const cal = `${nf(ats[0].cal)} A`;
  assert.equal(R.sources.calATS, ats[0].cal);
  assert.ok(TSSources.contenu({ p: P, R }).includes(h(R.cables.cascade.texte)));
  const html = TSRapport.generer({ S: { p: P, R, img: {} } });
  assert.match(html, /<h2>\d+\. Sources d&#39;énergie, inverseur de sources et TGBT<\/h2><h3>Sources et priorités<\/h3>/);
  assert.ok(html.includes(h(cal)));
  const m = TSUniModele.modele(P, R);
  assert.deepEqual(m.ats.map((x) => [x.rep, x.cal]), [['ATS1', ats[0].cal]]);
});

test('one grid, no generator: no chapter, no switch line, the single-source sentence', () => {
  const { P, R } = etatEssai('reseau-residentiel');
  assert.equal(R.sources.lignes.length, 1);
  assert.equal(TSSources.chapitre(P, R), '');
  assert.ok(TSSources.contenu({ p: P, R }).includes(h('Une seule source (Réseau SNEL) : pas d\'inverseur.')));
  assert.ok(!R.sources.contenu.some((d) => d.sorte === 'ats'));
});

test('the names the user types are escaped in the tab and the chapter', () => {
  const { P, R } = etatEssai('exemple');
  P.sources = [{ type: 'reseau', nom: PIEGE, kva: 0, prio: 'principale' }, { type: 'groupe', nom: PIEGE, kva: 20, prio: 'secours' }];
  R.sources = TSSources.calcul(P, R);
  assert.ok(R.sources && R.sources.lignes.length === 2);
  for (const html of [TSSources.contenu({ p: P, R }), TSSources.chapitre(P, R)]) {
    assert.ok(!html.includes(PIEGE));
    assert.ok(html.includes(h(PIEGE)));
  }
});
