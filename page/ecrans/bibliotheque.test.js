'use strict';
/**
 * The equipment library tab on the engine's real catalogue: every type lists its records with their
 * figures, the maker and text filters narrow the list, "Utiliser" imposes a record as the project's model
 * and "Utiliser ce kit" imposes a kit's panels and inverter with their counts.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const vm = require('node:vm');
const fs = require('node:fs');
const { charger } = require('./essai-outils.js');
const { coeurNatif } = require('../shell/contrat-essai.js');

const { TSApp } = charger();
const BIB = coeurNatif.appel('TSData.bibliotheques', [[]]);
globalThis.TSData = BIB;
// The shell's helpers that the tab uses: paths in the project and the choice modes of a model edit.
const lire = (o, chemin) => chemin.split('.').reduce((v, k) => (v == null ? undefined : v[k]), o);
const ecrire = (o, chemin, v) => {
  const cles = chemin.split('.');
  const dernier = cles.pop();
  cles.reduce((x, k) => (x[k] && typeof x[k] === 'object' ? x[k] : (x[k] = {})), o)[dernier] = v;
};
const choix = [];
Object.assign(TSApp, { lire, ecrire, accorderChoix: (c) => choix.push(c), oublierEtude() {}, toasts: [], toast(t) { this.toasts.push(t); } });
const fichier = path.join(__dirname, 'bibliotheque.js');
vm.runInThisContext(fs.readFileSync(fichier, 'utf8'), { filename: fichier });
const { VUES, ACT } = TSApp;

function rendre(bib, p = { materiel: {} }) {
  Object.assign(TSApp.S, { p, R: {}, bib });
  return VUES.bibliotheque(TSApp.S);
}

test('every type lists all its records with their figures and a way to use them', () => {
  for (const [type, , cle] of TSBibliotheque.TYPES) {
    const html = rendre({ type, marque: '', q: '' });
    const n = BIB[cle].length;
    assert.ok(n > 0, cle);
    assert.ok(html.includes(`${n} sur ${n}`), `${type} : ${n}`);
    assert.equal((html.match(/data-act="bib(Utiliser|Kit)"/g) || []).length, n, type);
    assert.doesNotMatch(html, /NaN|undefined|\[object Object\]/, type);
  }
  const panneaux = rendre({ type: 'panneau', marque: '', q: '' });
  const p = BIB.PANNEAUX[0];
  assert.ok(panneaux.includes(`${TSFormat.nf(p.p)} W`) && panneaux.includes(TSFormat.h(p.mod)));
});

test('the maker and the search words narrow the list; accents and case do not matter', () => {
  const fab = BIB.BATTERIES[0].fab;
  const parFabricant = BIB.BATTERIES.filter((b) => b.fab === fab).length;
  assert.ok(rendre({ type: 'batterie', marque: fab, q: '' }).includes(`${parFabricant} sur ${BIB.BATTERIES.length}`));
  const lfp = TSBibliotheque.filtrer(BIB.BATTERIES, { marque: '', q: 'lfp' });
  assert.ok(lfp.length > 0 && lfp.every((b) => /lfp/i.test(`${b.fab} ${b.mod} ${b.id} ${b.chimie}`)));
  assert.deepEqual(TSBibliotheque.filtrer([{ fab: 'Générique', mod: 'Régulateur MPPT' }], { marque: '', q: 'GENERIQUE regul' }).length, 1);
  assert.ok(rendre({ type: 'onduleur', marque: '', q: 'zzz introuvable' }).includes('Aucun équipement ne correspond à ces filtres.'));
  ACT.bibType({ getAttribute: () => 'regulateur' });
  assert.deepEqual(TSApp.S.bib, { type: 'regulateur', marque: '', q: '' });
  ACT.bibMarque({ value: 'Victron Energy' });
  ACT.bibQ({ value: '75/10' });
  assert.ok(VUES.bibliotheque(TSApp.S).includes('1 sur'));
});

test('"Utiliser" imposes the record as the model and recalculates; "Utiliser ce kit" imposes panels and inverter with counts', () => {
  const P = { materiel: {}, champ: {} };
  const ond = BIB.ONDULEURS[3];
  rendre({ type: 'onduleur', marque: '', q: '' }, P);
  const avant = TSApp.recalcs;
  choix.length = 0;
  ACT.bibUtiliser({ getAttribute: () => ond.id });
  assert.equal(P.materiel.onduleur, ond.id);
  assert.deepEqual(choix, ['materiel.onduleur']);
  assert.equal(TSApp.recalcs, avant + 1);
  assert.match(TSApp.toasts.pop(), /imposé dans le projet/);
  assert.ok(rendre({ type: 'onduleur', marque: '', q: '' }, P).includes('✔ dans le projet'));

  const kit = BIB.KITS.find((k) => k.panneau && k.onduleur);
  choix.length = 0;
  ACT.bibKit({ getAttribute: () => kit.id });
  assert.deepEqual([P.materiel.panneau, P.champ.n, P.materiel.onduleur, P.materiel.nOnd], [kit.panneau, kit.nPan, kit.onduleur, kit.nOnd]);
  assert.deepEqual(choix, ['materiel.panneau', 'champ.n', 'materiel.onduleur', 'materiel.nOnd']);
  ACT.bibUtiliser({ getAttribute: () => 'inconnu' });
  assert.equal(P.materiel.onduleur, kit.onduleur, 'an unknown id changes nothing');
});
