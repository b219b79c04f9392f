'use strict';
/**
 * The checks tab, its corrections, the dossier gate, the board card and the dossier annexes, on the results
 * the core computed for the test projects (build/essais, guarded by the results contract), with a shell
 * whose recalculation is the core's (TSApp.recalculer answered by the CLI).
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

/** The shell as the module sees it: its state, registries and a recalculation by the core. */
const toasts = [];
const alertes = [];
const genere = [];
const fichiers = [];
const S = { p: null, R: null, tab: 'verif' };
globalThis.TSApp = {
  S,
  VUES: { cablage: () => '<section class="cadre-onglet"><h1>Câblage</h1></section>' },
  ACT: { rapport: () => genere.push('rapport'), rapportHtml: () => genere.push('html') },
  recalc() {
    const r = TSCore.appel('TSApp.recalculer', [S.p, { avecEtude: false, mois: -1, date: '2026-12-16T00:00:00Z' }]);
    Object.assign(S.p, r.P);
    S.R = r.R;
    return S.R;
  },
  render() {},
  toast: (t) => toasts.push(t),
  blob: (nom, contenu) => fichiers.push([nom, contenu]),
  nomF: (prefixe) => `${prefixe}_essai`,
  ouvrirOnglet: (id) => { S.tab = id; },
  remplacerEnPlace(cible, source) {
    for (const cle of Object.keys(cible)) if (!(cle in source)) delete cible[cle];
    Object.assign(cible, source);
  },
};
globalThis.TBoite = { alerte: (m, t) => alertes.push([t, m]) };
const executer = (f) => vm.runInThisContext(fs.readFileSync(path.join(__dirname, '..', f), 'utf8'), { filename: f });
['ecrans/commun.js', 'rapport/images.js', 'rapport/rapport.js', 'ecrans/verifs.js'].forEach(executer);
const { TSU12, TSRapport, TSFormat } = globalThis;
const { h } = TSFormat;

const ouvrir = (nom) => {
  const e = etatEssai(nom);
  S.p = e.P;
  S.R = e.R;
  return e;
};

test('a new project: the dossier is refused while mandatory protections are missing', () => {
  ouvrir('vide');
  genere.length = 0;
  assert.equal(TSU12.peutDossier(), false);
  TSApp.ACT.rapport();
  TSApp.ACT.rapportHtml();
  assert.deepEqual(genere, []);
  const vue = TSU12.vue(S);
  assert.match(vue, /Tout corriger automatiquement/);
  assert.ok(vue.includes(h('Météo de démonstration : téléchargez NASA POWER ou PVGIS, ou reprenez un site enregistré.')));
  assert.ok(vue.includes('data-tab="site"'), 'the weather point opens its tab');
  assert.doesNotMatch(TSU12.carteCoffret(S.p, S.R), /Coffret DC/, 'no strings: no DC box');
});

test('"Tout corriger" on the example: protections ticked, listed in the bill, the toast, then the dossier', () => {
  ouvrir('exemple');
  toasts.length = 0;
  genere.length = 0;
  assert.equal(TSU12.peutDossier(), false);
  TSApp.ACT.u12toutCorriger({ getAttribute: (a) => (a === 'data-puis' ? 'rapport' : null) });
  for (const cle of ['urgence', 'fumee', 'extincteur', 'etiq', 'mc4']) assert.equal(S.p.protect[cle], true, cle);
  assert.ok(S.R.nomenclature.some((l) => l.cat === 'Protections et sécurité' && l.nom === 'Détecteur de fumée autonome'));
  assert.deepEqual(toasts, ['Corrections appliquées : les protections sont ajoutées à la nomenclature.']);
  assert.equal(TSU12.peutDossier(), true);
  assert.deepEqual(genere, ['rapport'], 'the dossier follows once nothing mandatory is missing');
  assert.match(TSU12.vue(S), /Protections et incendie/);
  assert.deepEqual(TSRapport.protectionsManquantes(S.p, S.R), []);
});

test('every test project: the tab, the board card and the annexes print the core\'s checks and boards', () => {
  for (const nom of NOMS) {
    const { P, R } = ouvrir(nom);
    const vue = TSU12.vue(S);
    for (const p of R.verifs) assert.ok(vue.includes(h(p.t)), `${nom} : ${p.t}`);
    const erreurs = R.verifs.filter((p) => p.e === 'err').length;
    assert.ok(vue.includes(`Non conformes : ${erreurs}`), nom);
    const carte = TSApp.VUES.cablage(S);
    const k = R.coffret;
    if (k.tdc) assert.ok(carte.includes(`coffret ${TSFormat.nf(k.tdc.coffret)} modules IP65`), `${nom} : boîte DC`);
    for (const [appareil] of [...k.dc, ...k.ac]) assert.ok(carte.includes(h(appareil)), `${nom} : ${appareil}`);
    const html = TSRapport.generer({ S: { p: P, R, img: {} } }, {});
    for (const titre of ['Annexe A – Vérifications', 'Annexe C – Coffrets de distribution', 'Annexe F – Normes et références']) {
      assert.ok(html.includes(h(titre)), `${nom} : ${titre}`);
    }
    const annexeD = h('Annexe D – Fiche technique et devis des supports des batteries');
    assert.equal(html.includes(annexeD), Boolean(R.supports), `${nom} : annexe D`);
    if (R.supports) assert.ok(html.includes(h(R.supports.dimensions)), `${nom} : dimensions des supports`);
    for (const texte of [vue, carte, html]) assert.doesNotMatch(texte, /NaN|undefined|\[object/, nom);
  }
});

test('the example\'s annexes: checks with their marks, the DC and AC boxes, storage paragraph', () => {
  const { P, R } = ouvrir('exemple');
  const [a, b, c] = TSU12.annexes(P, R);
  assert.match(a.html, /<td>Site et météo<\/td><td>Météo de démonstration[^<]*<\/td><td>✖ non conforme<\/td>/);
  assert.match(a.html, /✔ conforme/);
  assert.match(b.html, /un fusible par chaîne de batteries au plus près des bornes/);
  assert.ok(c.html.includes(h('Coffret DC (côté panneaux) : 12 modules → coffret 18 modules IP65')));
  assert.ok(c.html.includes(h('Coffret AC (distribution) : 26 modules + 6 de réserve → coffret 36 modules')));
  const annexeE = (p) => TSU12.annexes(p, R).find((x) => x.k === 'annexeE').html;
  assert.match(annexeE(P), /Équipements à l&#39;extérieur|Équipements à l'extérieur/, 'shelter on an outside wall');
  assert.doesNotMatch(annexeE({ ...P, equipements: { position: 'local' } }), /Équipements à l/);
  const reseau = ouvrir('reseau-residentiel');
  assert.match(TSU12.annexes(reseau.P, reseau.R)[1].html, /pas de batteries dans ce projet/);
});

test('one correction: a protection ticked, then 8 × 12,8 V 50 Ah in parallel become 2 × 200 Ah; each says "Corrigé."', () => {
  ouvrir('exemple');
  toasts.length = 0;
  alertes.length = 0;
  TSApp.ACT.u12corriger({ getAttribute: () => 'protect:fumee' });
  assert.equal(S.p.protect.fumee, true);
  assert.deepEqual(toasts, ['Corrigé.']);
  assert.ok(S.R.verifs.some((p) => p.t === 'Détecteur de fumée dans le local technique' && p.e === 'ok'));

  ouvrir('autonome');
  assert.ok(S.R.verifs.some((p) => p.fix === 'batGros' && p.e === 'err'), 'the test project has too many batteries in parallel');
  toasts.length = 0;
  TSApp.ACT.u12corriger({ getAttribute: () => 'batGros' });
  assert.deepEqual([S.p.materiel.batterie, S.p.materiel.nbP, S.p.materiel.choix.bat], ['vi-lfp-12-200', 2, 'manuel']);
  assert.equal(S.R.verifs.filter((p) => p.fix === 'batGros').length, 0);
  assert.deepEqual(toasts, ['Corrigé.']);
  assert.deepEqual(alertes, []);
});

test('battery supports: annex D between C and E with empty price columns, the card with its choice, the quote', () => {
  const { P, R } = ouvrir('autonome');
  assert.equal(R.supports.type, 'rack');
  const cles = TSU12.annexes(P, R).map((a) => a.k);
  assert.deepEqual(cles, ['annexeA', 'annexeB', 'annexeC', 'annexeD', 'annexeE', 'annexeF']);
  const d = TSU12.annexes(P, R)[3].html;
  assert.ok(d.includes('Rack en cornières acier') && d.includes(h(R.supports.corniere.nom)));
  assert.match(d, /<th>Prix unitaire<\/th><th>Total<\/th>/);
  for (const l of R.supports.lignes) assert.ok(d.includes(h(l.nom)), l.nom);
  const carte = TSApp.VUES.cab3d(S);
  assert.match(carte, /<select data-bind="cab3d.support">/);
  assert.match(carte, /<option value="auto" selected>Automatique \(rack en cornières acier\)<\/option>/);
  assert.match(carte, /data-act="u12devisSup"/);
  assert.doesNotMatch(carte, /Prix unitaire/);
  globalThis.TSEchanges = { xlsx: (feuilles, titre) => ({ feuilles, titre }) };
  fichiers.length = 0;
  TSApp.ACT.u12devisSup();
  const [[nom, classeur]] = fichiers;
  assert.equal(nom, 'Devis_supports_batteries_essai.xlsx');
  assert.equal(classeur.feuilles[0].lignes.length, R.supports.lignes.length + 1);
  const reseau = ouvrir('reseau-residentiel');
  assert.equal(TSU12.carteSupports(reseau.P, reseau.R), '');
  assert.ok(!TSU12.annexes(reseau.P, reseau.R).some((a) => a.k === 'annexeD'));
});
