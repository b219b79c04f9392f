'use strict';
/**
 * The step-by-step assistant on the core's figures (the build's tessaro-calc): step banners and their
 * next step among the tabs present, hidden banners, the pre-sizing card, and the obstacle positions taken
 * around the project's own building.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { coeurNatif, etatEssai } = require('../shell/contrat-essai.js');

const executer = (fichier) => vm.runInThisContext(fs.readFileSync(fichier, 'utf8'), { filename: fichier });

const stockage = new Map();
const toasts = [];
globalThis.TSCore = coeurNatif;
globalThis.TStockage = {
  get: (cle, defaut = null) => (stockage.has(cle) ? stockage.get(cle) : defaut),
  set: (cle, v) => { stockage.set(cle, v); return true; },
  suppr: (cle) => stockage.delete(cle),
};
globalThis.window = { scrollTo() {} };
executer(path.join(__dirname, '..', 'shell', 'format.js'));
const TABS = ['projet', 'site', 'besoins', 'champ', 'materiel', 'sources', 'cablage', 'terre', 'schemas', 'cab3d', 'simulation',
  'nomenclature', 'economie', 'verif', 'dossier', 'ao', 'multi', 'bibliotheque', 'echanges'].map((id) => [id, id]);
globalThis.TSApp = {
  S: { p: {}, R: {}, tab: 'projet' },
  TABS,
  VUES: Object.fromEntries(TABS.map(([id]) => [id, () => `<section>${id}</section>`])),
  ACT: {},
  pret: Promise.resolve(),
  rendus: 0,
  oublierEtude() {},
  recalc() {},
  render() { this.rendus += 1; },
  ouvrirOnglet(id) { this.S.tab = id; },
  toast: (t) => toasts.push(t),
};
globalThis.TSData = { OBSTACLES: [{ id: 'manguier', nom: 'Manguier', h: 8 }] };
executer(path.join(__dirname, 'assistant.js'));
const { VUES, ACT, S } = TSApp;

const bouton = (attributs) => ({ getAttribute: (n) => attributs[n] ?? null });

test('each step tab opens with its banner; the next step skips the tabs the project has not', () => {
  S.p = { systeme: 'hybride', besoins: [], obstacles: [] };
  const projet = VUES.projet(S);
  assert.match(projet, /^<div class="bloc as-etape"[^]*🧭 Étape 1 : nommez le projet/);
  assert.match(projet, /data-act="asSuivant" data-t="site"/);
  assert.doesNotMatch(VUES.dossier(S), /asSuivant/, 'the last step has no next step');
  assert.match(VUES.dossier(S), /Étape 12 : choisissez le document/);
  assert.doesNotMatch(VUES.sources(S), /as-etape/, 'a tab that is no step has no banner');
  S.p.systeme = 'lampadaire';
  assert.match(VUES.site(S), /data-t="champ"/, 'street lights have no loads tab');
});

test('"non" hides every banner until the settings show them again', () => {
  S.p = { systeme: 'hybride', besoins: [], obstacles: [] };
  ACT.asMasquer();
  assert.equal(stockage.get('tsolar_assistant'), 'non');
  assert.equal(toasts.at(-1), 'Assistant masqué. Pour le réafficher : ⚙ Réglages.');
  for (const [id] of TABS) assert.doesNotMatch(VUES[id](S), /as-etape/, id);
  ACT.asReafficher();
  assert.match(VUES.projet(S), /as-etape/);
});

test('pre-sizing: absent without loads, the core figures with them, the project unchanged', () => {
  const { P } = etatEssai('exemple');
  S.p = { ...P, besoins: [] };
  assert.doesNotMatch(VUES.besoins(S), /Pré-dimensionnement/);
  S.p = structuredClone(P);
  const avant = JSON.stringify(S.p);
  const html = VUES.besoins(S);
  assert.equal(JSON.stringify(S.p), avant);
  const B = coeurNatif.appel('TSDim.besoins', [P]);
  const prop = coeurNatif.appel('TSDim.proposer', [P]);
  const kwh = (wh) => TSFormat.nf(wh / 1000, 1);
  assert.match(html, /⚡ Pré-dimensionnement/);
  assert.ok(html.includes(`${kwh(B.Ejour)} kWh/jour (dont ${kwh(B.Enuit)} kWh la nuit)`), html);
  assert.ok(html.includes(`${TSFormat.nf(prop.kwc, 1)} kWc (${prop.nPan} panneaux)`), html);
  assert.ok(html.includes('Calcul rapide sur les besoins saisis'), html);
});

test('quick placement: positions around the project building, "abc" and non-numbers ignored', () => {
  const cas = [
    [{ L: 12, l: 9 }, 'gauche', [-10, 5]],
    [{ L: 12, l: 9 }, 'nord', [0, -8.5]],
    [{ L: 20, l: 10 }, 'gauche', [-14, 5.5]],
    [{ L: 20, l: 10 }, 'est', [14, 0]],
  ];
  for (const [batiment, pos, attendu] of cas) {
    S.p = { batiment, obstacles: [{ type: 'manguier', x: 1, z: 1 }] };
    ACT.asObs(bouton({ 'data-i': '0', 'data-pos': pos }));
    assert.deepEqual([S.p.obstacles[0].x, S.p.obstacles[0].z], attendu, `${JSON.stringify(batiment)} ${pos}`);
    assert.equal(toasts.at(-1), `Obstacle placé : ${pos}. Relancez l'étude d'ombrage.`);
  }
  const rendus = TSApp.rendus;
  ACT.asObs(bouton({ 'data-i': '0', 'data-pos': 'abc' }));
  ACT.asObsVal({ ...bouton({ 'data-i': '0', 'data-cle': 'x' }), value: 'abc' });
  assert.deepEqual([S.p.obstacles[0].x, S.p.obstacles[0].z], [14, 0]);
  assert.equal(TSApp.rendus, rendus);
  ACT.asObsVal({ ...bouton({ 'data-i': '0', 'data-cle': 'h' }), value: '6,5' });
  assert.equal(S.p.obstacles[0].h, 6.5);
  const carte = VUES.champ(S);
  assert.match(carte, /📍 Placement rapide des obstacles[^]*Manguier/);
  S.p.obstacles = [];
  assert.doesNotMatch(VUES.champ(S), /Placement rapide/);
});
