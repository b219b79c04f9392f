'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { chargerScripts } = require('../shell/charger-essai.js');

chargerScripts('format.js', 'projet.js');
vm.runInThisContext(fs.readFileSync(path.join(__dirname, 'rapport.js'), 'utf8'), { filename: 'rapport.js' });
const { TSRapport, TSProjet } = globalThis;

/** A sized hybrid project with engine results, in the shapes the recalculation gives. */
function etat() {
  const p = TSProjet.exempleOuvert();
  const R = {
    notes: [],
    B: { Ejour: 9800, Enuit: 3900, Pmax: 4500, simult: 0.7, Psimult: 3150, pic: 5400 },
    H: { min: 4, moy: 4.5, max: 4.9 },
    prop: { kwc: 3.54, nPan: 8, nOnd: 1, nbS: 1, nbP: 2, Ebat: 10240 },
    pan: { id: 'nv-f443', fab: 'Nova', mod: 'F443', p: 443, voc: 49.9, L: 1762, l: 1134, kg: 21.5, verifie: true },
    ond: { fab: 'Onda', mod: 'H5', pac: 5000, pic: 10000, rend: 97.6, ph: 1 },
    bat: { fab: 'Lifa', mod: 'L5', kwh: 5.12, chimie: 'LFP', dod: 90 },
    chaines: { ns: 8, np: 1, erreurs: [], plan: [{ ond: 'OND1', mppt: 1, chaines: 1, modules: 8 }] },
    nomenclature: [
      { cat: 'Panneaux', nom: 'Panneau Nova F443', q: 8, u: 'u', dim: '443 Wc' },
      { cat: 'Câbles', nom: 'Câble solaire 6 mm²', q: 36.5, u: 'm', dim: 'H1Z2Z2-K' },
      { cat: 'Structure', nom: 'Rail aluminium', q: 6, u: 'u', dim: '4,2 m' },
    ],
    moteur: { prod: { eGrid: 5123.4, specifique: 1447, pr: 0.78, poaAn: 1850, dc: false, src: 'demo',
      incertitude: { p90: 4800, sigma: 256 }, mois: Array.from({ length: 12 }, (_, i) => ({ mois: i + 1, egrid: 400 + i })) } },
  };
  return { p, R, img: {} };
}

const sections = (html) => [...html.matchAll(/<h2>(\d+)\. ([^<]*)<\/h2>/g)].map((m) => [Number(m[1]), m[2]]);

test('the dossier is one document with a title page, a table of contents and numbered chapters', () => {
  const html = TSRapport.generer({ S: etat() }, {});
  assert.ok(html.startsWith('<!doctype html><html lang="fr">'));
  assert.match(html, /<title>Villa Limete – système hybride – dossier Tessaro 3D Solar<\/title>/);
  const chapitres = sections(html);
  assert.deepEqual(chapitres.map(([n]) => n), chapitres.map((_, i) => i + 1));
  assert.deepEqual(chapitres.slice(0, 3).map(([, t]) => t), ['Résumé du projet', 'Site et données météo', 'Besoins et profil de charge']);
  assert.ok(html.indexOf('class="garde') < html.indexOf('<h2>Sommaire</h2>'));
  assert.ok(html.indexOf('<h2>Sommaire</h2>') < html.indexOf('<h2>1. '));
  assert.doesNotMatch(html, /<script/i);
  // One production figure throughout: the engine's.
  assert.ok(html.match(/5\s123 kWh\/an/g).length >= 2);
  assert.match(html, /Rail aluminium/);
  assert.match(html, /36,5/);
});

test('deselected chapters disappear and the rest renumber; the table of contents can come first', () => {
  const aucun = Object.fromEntries(TSRapport.SECTIONS.map(([k]) => [k, false]));
  const seule = TSRapport.generer({ S: etat(), extra: [{ k: 'x', titre: 'Annexe <x>', html: '<p>annexe</p>' }] }, { ...aucun, garde: true });
  assert.deepEqual(sections(seule), [[1, 'Onduleurs, MPPT et chaînes'], [2, 'Annexe &lt;x&gt;']]);
  assert.doesNotMatch(seule, /Sommaire/);
  assert.match(seule, /class="garde/);

  const sansGarde = TSRapport.generer({ S: etat() }, { garde: false });
  assert.doesNotMatch(sansGarde, /class="garde/);
  assert.ok(sansGarde.indexOf('<h2>Sommaire</h2>') < sansGarde.indexOf('<h2>1. '));
});

test('user text is escaped everywhere and nothing can run in the print engine', () => {
  const S = etat();
  S.p.nom = '<b>x</b>';
  S.p.client = '<script>alert(1)</script>';
  S.p.besoins[0].nom = '<img src=x onerror=alert(1)>';
  S.img = { toit: 'javascript:alert(1)', plan: '<svg onload="alert(1)">' };
  const html = TSRapport.generer({ S }, {});
  assert.match(html, /&lt;b&gt;x&lt;\/b&gt;/);
  assert.doesNotMatch(html, /<script|<img src=x|javascript:|onload=/i);
});

test('missing weather and study print the fixed texts and the dossier still comes out', () => {
  const S = etat();
  S.p.meteo = null;
  S.R = { notes: [] };
  const html = TSRapport.generer({ S }, {});
  assert.match(html, /Données météo non téléchargées\./);
  assert.match(html, /Étude non lancée\./);
  assert.match(html, /étude à lancer/);
});

test('shading summary: classes, marks up to 12 panels, the most shaded panels', () => {
  const panneaux = Array.from({ length: 13 }, (_, i) => ({ id: `P${i + 1}`, e: 95, e0: 100 }));
  panneaux.push({ id: 'P14', e: 80, e0: 100, ciel: 0.9 });
  const html = TSRapport.resumeOmbrage(panneaux);
  assert.match(html, /<td>moyenne \(3 à 10 %\)<\/td><td>13<\/td>.*<td>—<\/td>/);
  assert.match(html, /<td>forte \(&gt; 10 %\)<\/td><td>1<\/td>.*<td>P14<\/td>/);
  assert.match(html, /Panneaux les plus ombragés : P14 \(20,0 %, ciel visible 90 %\)/);
  assert.match(TSRapport.resumeOmbrage([{ id: 'P1', e: 100, e0: 100 }]), /Aucun panneau ne perd plus de 1 % : le champ est dégagé\./);
});

test('bar chart and file names', () => {
  const svg = TSRapport.barres([5, 12000], ['a', 'b'], 'kWh');
  assert.match(svg, />5<\/text>/);
  assert.match(svg, />12,0k<\/text>/);
  assert.match(TSRapport.barres(Array(15).fill(1), Array(15).fill('m'), ''), /rotate\(-90/);
  for (const [nom, attendu] of [
    ['Villa Limete – système hybride', 'Dossier_Villa_Limete_systeme_hybride.pdf'],
    ['../../etc/passwd', 'Dossier_etc_passwd.pdf'],
    ['<b>x</b>', 'Dossier_b_x_b.pdf'],
    ['', 'Dossier_projet.pdf'],
  ]) assert.equal(TSRapport.nomFichier(nom), attendu, nom);
});

test('the economy chapter shows the quick economy of the results: the project\'s one investment figure', () => {
  const S = etat();
  S.R.eco = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'ecrans', 'exemple-R.json'), 'utf8')).eco;
  const aucun = Object.fromEntries(TSRapport.SECTIONS.map(([k]) => [k, false]));
  const html = TSRapport.generer({ S }, { ...aucun, economie: true });
  const { nf } = globalThis.TSFormat;
  assert.ok(html.includes(`<td>Coût du projet</td><td>${nf(S.R.eco.invest)} USD</td>`), 'the investment');
  assert.ok(html.includes(`${nf(S.R.eco.gainGroupe)} USD`), 'the fuel saved');
  assert.ok(html.includes(`${nf(S.R.eco.retour, 1)} ans`));
});
