'use strict';
/**
 * The "Câblage 3D" tab on the core's real room models of the test projects: the card for systems without a
 * room, the cable list with the core's rows and total length, the workshop's score after automatic wiring
 * and an undo, with the missing connection named, and a dragged device clamped, saved and moved in the model.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { NOMS, etatEssai, coeurNatif } = require('../shell/contrat-essai.js');

const charger = (f) => vm.runInThisContext(fs.readFileSync(path.join(__dirname, '..', f), 'utf8'), { filename: f });
globalThis.TSCore = coeurNatif;
charger('shell/format.js');
const { h, nf } = globalThis.TSFormat;
const sauvegardes = [];
const S = { p: {}, R: {}, cams: {} };
globalThis.TSApp = {
  S, ACT: {}, VUES: {}, APRES: {}, h, nf, store: { get: (_, d) => d }, render() {}, sauverProjet: () => sauvegardes.push(JSON.stringify(S.p.cab3d)),
};
globalThis.TSVues = { cadre: (id, contenu) => `<section data-onglet="${id}">${contenu}</section>` };
charger('scene/local3d.js');
charger('ecrans/cab3d.js');
const { TSOngletCab3D: O, TSCab3D } = globalThis;
const { ACT } = globalThis.TSApp;

/** The tab of a test project, its state fresh. */
function ouvrir(nom) {
  const { P, R } = etatEssai(nom);
  Object.assign(S, { p: P, R, cab: null });
  return O.vue();
}

test('every test project: the room and its cable list from the core, or the card of a system without a room', () => {
  for (const nom of NOMS) {
    const html = ouvrir(nom);
    const Mo = TSCab3D.modele(S.p, S.R);
    assert.doesNotMatch(html, /NaN|undefined|\[object/, nom);
    if (!Mo.local) {
      assert.match(html, /id="cab3d-sans-local"/, nom);
      assert.doesNotMatch(html, /id="vue-cab3d"/, nom);
      continue;
    }
    const lignes = TSCab3D.listeCables(Mo, []);
    const total = lignes.reduce((s, l) => s + l.L, 0);
    assert.ok(lignes.length > 0, nom);
    assert.ok(html.includes(h(`Liste des câbles (${nf(lignes.length)} liaisons, ${nf(total, 1)} m)`)), nom);
    assert.equal((html.match(/<tr><td>/g) || []).length, lignes.length, nom);
    for (const n of Mo.notes) assert.ok(html.includes(h(n)), `${nom} : ${n}`);
    assert.match(html, /id="vue-cab3d"/, nom);
  }
  for (const nom of ['pompage', 'lampadaire']) assert.match(ouvrir(nom), /id="cab3d-sans-local"/, nom);
  assert.match(ouvrir('exemple'), /id="vue-cab3d"/);
});

test('workshop: automatic wiring scores 20, an undo leaves one connection missing, named in the check', () => {
  ouvrir('exemple');
  ACT.cabMode({ getAttribute: () => 'atelier' });
  const Mo = TSCab3D.modele(S.p, S.R);
  const n = Mo.liens.length;
  ACT.cabAuto();
  assert.equal(S.p.cab3d.faits.length, n);
  assert.ok(O.vue().includes(`Note : ${nf(20, 1)} / 20 (${n} justes sur ${n} proposées)`));
  ACT.cabAnnuler();
  ACT.cabVerifier();
  const html = O.vue();
  const note = Math.round(((n - 1) / n) * 200) / 10;
  assert.ok(html.includes(`Note : ${nf(note, 1)} / 20 (${n - 1} justes sur ${n} proposées)`), html.match(/Note : [^<]*/)?.[0]);
  const dernier = Mo.liens[n - 1];
  const lib = (id) => Mo.ports.find((p) => p.id === id).lib;
  assert.ok(html.includes(h(`${lib(dernier.a)} → ${lib(dernier.b)}`)), 'the missing connection named');
  assert.match(html, /Manquent \(1\)/);
  assert.match(html, /Non prévus \(0\)/);
  assert.deepEqual(JSON.parse(sauvegardes.at(-1)).faits.length, n - 1, 'each change saved');
});

test('a device dragged too far is clamped, saved, and the core moves it and its terminals', () => {
  ouvrir('exemple');
  const avant = TSCab3D.modele(S.p, S.R);
  const ond0 = avant.E.find((e) => e.id === 'ond');
  O.lacher({ info: { groupe: 'ond' }, off: [10, 0.004, 0] });
  assert.deepEqual(S.p.cab3d.dep.ond, [6, 0, 0]);
  assert.deepEqual(JSON.parse(sauvegardes.at(-1)).dep.ond, [6, 0, 0]);
  assert.equal(S.cab.msg, 'Appareil déplacé : câbles et longueurs recalculés.');
  const apres = TSCab3D.modele(S.p, S.R);
  assert.equal(apres.E.find((e) => e.id === 'ond').pos[0], ond0.pos[0] + 6);
  const borne = (Mo) => Mo.ports.find((p) => p.id === 'ond:BAT+').pos[0];
  assert.ok(Math.abs(borne(apres) - borne(avant) - 6) < 1e-9, 'its terminals moved with it');
  // the battery bank moves as one, and "Replacer le matériel par défaut" puts everything back
  O.lacher({ info: { groupe: 'bats' }, off: [0.5, 0, -3] });
  assert.deepEqual(S.p.cab3d.dep.bats, [0.5, 0, -0.5]);
  ACT.cabReplacer();
  assert.deepEqual(S.p.cab3d.dep, {});
  assert.deepEqual(TSCab3D.modele(S.p, S.R).E.map((e) => e.pos), avant.E.map((e) => e.pos));
});
