'use strict';
/**
 * The engine chapters of the dossier on the results the core computed for the test projects (build/essais).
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
vm.runInThisContext(fs.readFileSync(path.join(__dirname, 'moteur-doc.js'), 'utf8'), { filename: 'moteur-doc.js' });
const { TSMoteurDoc: D, TSFormat } = globalThis;
const { nf } = TSFormat;

const texte = (html) => html.replace(/<[^>]*>/g, ' ').replace(/&#39;/g, "'").replace(/[ \t\n]+/g, ' ');
/** The rows of the first table of `html` as cell texts. */
const lignes = (html) => [...html.matchAll(/<tr>([\s\S]*?)<\/tr>/g)]
  .map((m) => [...m[1].matchAll(/<t[dh][^>]*>([\s\S]*?)<\/t[dh]>/g)].map((c) => texte(c[1]).trim()));

test('every test project: the chapters in their order, present with their blocks, no broken figure', () => {
  const ordre = ['simu8760', 'pompage8760', 'hybride8760', 'finance', 'elec2d', 'justif', 'validation'];
  for (const nom of NOMS) {
    const { P, R } = etatEssai(nom);
    const s = D.sections(P, R);
    if (!R.moteur || !R.moteur.prod) {
      assert.deepEqual(s, [], nom);
      continue;
    }
    const cles = s.map(([k]) => k);
    const bloc = { pompage8760: R.moteur.pomp, hybride8760: R.moteur.hyb, finance: R.moteur.fin, elec2d: R.moteur.elec };
    const attendues = ordre.filter((k) => !(k in bloc) || Boolean(bloc[k]));
    assert.deepEqual(cles, attendues, nom);
    for (const [cle, , html] of s) assert.doesNotMatch(texte(html), /NaN|undefined|Infinity|\[object/, `${nom} ${cle}`);
  }
});

test('without production results there is no engine chapter', () => {
  assert.deepEqual(D.sections({}, {}), []);
  assert.deepEqual(D.sections({}, { moteur: { erreurs: ['x'] } }), []);
});

test('jourTxt: day of the year from 0, February of 28 days', () => {
  for (const [j, t] of [[0, '1 janvier'], [30, '31 janvier'], [58, '28 février'], [59, '1 mars'], [364, '31 décembre']]) assert.equal(D.jourTxt(j), t);
});

test('25 years laid out in 9 rows of three column pairs read down the columns, the last pair empty', () => {
  const { R } = etatEssai('exemple');
  assert.equal(R.moteur.prod.annees.length, 25);
  const html = D.chapProduction(R.moteur);
  const table = html.slice(html.indexOf('Production sur 25 ans'));
  const rangs = lignes(table.slice(0, table.indexOf('</table>')));
  assert.equal(rangs.length, 1 + 9);
  assert.deepEqual(rangs[1].filter((_, i) => i % 2 === 0), ['1', '10', '19']);
  assert.equal(rangs[7][4], '25');
  assert.deepEqual([rangs[8].slice(4), rangs[9].slice(4)], [['', ''], ['', '']]);
});

test('a flow under 0.5 kWh draws no arrow', () => {
  const t = { pv: 1000, pvUtile: 600, bCh: 300, bDis: 280, achat: 0.4, ge: 0, servie: 880.4, vente: 100, perdu: 0, ens: 0 };
  const fleches = (x) => (D.diagrammeFlux(x).match(/class="fleche"/g) || []).length;
  assert.equal(fleches(t), 4);  // solar → loads, batteries, injection; batteries → loads
  assert.equal(fleches({ ...t, achat: 0.5, servie: 880.5 }), 5);
  const f = D.flux({ ...t, ge: 50, servie: 900.4 });
  assert.equal(f.geCharges, 900.4 - 600 - 0.4 - 280);
  assert.equal(f.geBatteries, 50 - f.geCharges);
  assert.equal(f.pvBatteries, 300 - f.geBatteries);
});

/** The justification rows of a project, with its results changed by `modifier`. */
function justif(nom, modifier = (M) => M, P = etatEssai(nom).P) {
  const { R } = etatEssai(nom);
  const copie = { ...R, moteur: modifier({ ...R.moteur }) };
  return { lignes: D.lignesJustif(P, copie), html: D.chapJustif(P, copie) };
}
const rang = (ls, exigence) => ls.filter((l) => l[1].startsWith(exigence));

test('justification: DC/AC 1.36 fails without clipping, a drop equal to its maximum passes, the first line counts', () => {
  const dcac = (ratio) => justif('reseau-residentiel', (M) => ({ ...M, prod: { ...M.prod, kwc: M.prod.kwac * ratio, ecretagePct: 0 } })).lignes;
  assert.equal(rang(dcac(1.36), 'Rapport DC/AC')[0][3], '⚠ à revoir');
  assert.equal(rang(dcac(1.34), 'Rapport DC/AC')[0][3], '✔');
  const limite = justif('exemple', (M) => ({ ...M, elec: { ...M.elec, lignes: M.elec.lignes.map((l) => ({ ...l, du: l.limiteMax })) } }));
  assert.ok(rang(limite.lignes, 'Iz ≥ In').every((l) => l[3] === '✔'));
  const au = justif('exemple', (M) => ({ ...M, elec: { ...M.elec, lignes: M.elec.lignes.map((l) => ({ ...l, du: l.limiteMax + 0.01 })) } }));
  const revoir = au.lignes.filter((l) => l[3] !== '✔').length;
  assert.ok(revoir >= au.lignes.length - limite.lignes.filter((l) => l[3] === '✔').length);
  assert.match(texte(au.html), new RegExp(`^ ?${revoir} point\\(s\\) à revoir\\.`));
  const { P, R } = etatEssai('exemple');
  const tout = D.lignesJustif(P, R).every((l) => l[3] === '✔');
  assert.equal(texte(D.chapJustif(P, R)).trim().startsWith('Toutes les vérifications sont satisfaites.'), tout);
});

test('justification: a module without a system voltage is checked at 1000 V, said so; the catalogue value otherwise', () => {
  const { P, R } = etatEssai('exemple');
  const voc = R.chaines.voc;
  const module = (pan) => rang(D.lignesJustif(P, { ...R, pan }), 'Tension système')[0];
  assert.match(module({ ...R.pan, vsys: 1500 })[2], /^1\u202f500 V \(catalogue\)/);
  const inconnu = module({ ...R.pan, vsys: undefined });
  assert.match(inconnu[2], /^1\u202f000 V \(tension système inconnue au catalogue/);
  assert.equal(inconnu[3], voc <= 1000 ? '✔' : '⚠ à revoir');
  assert.equal(module({ ...R.pan, vsys: 300 })[3], '⚠ à revoir');  // the example's cold string Voc is above 300 V
});

test('carbon balance of the example: factors in kg CO₂/kWh, tonnes a reader recomputes from the energies', () => {
  const { P, R } = etatEssai('exemple');
  const fin = R.moteur.fin;
  const ref = fin.scenarios.find((s) => s.id === fin.reference);
  const html = D.chapFinance(R.moteur, P);
  const bloc = html.slice(html.indexOf('Bilan carbone'));
  const t = lignes(bloc.slice(0, bloc.indexOf('</table>')));
  assert.doesNotMatch(bloc, /[^k]g(?: CO₂)?\/kWh/, 'one unit: kg/kWh');
  assert.equal(t[1][0], `Réseau évité (${nf(fin.param.co2Reseau, 3)} kg CO₂/kWh)`);
  const tonnes = (kg) => `${nf(kg / 1000, 2)} t`;
  assert.equal(t[1][1], tonnes((ref.base.achat - ref.t.achat) * fin.param.co2Reseau));
  assert.equal(t[2][1], tonnes((ref.base.litres - ref.t.litres) * 2.68));
  assert.equal(t[3][1], `−${tonnes(ref.t.pv * fin.param.co2Pv)}`);
  const net = (ref.base.achat - ref.t.achat) * fin.param.co2Reseau + (ref.base.litres - ref.t.litres) * 2.68 - ref.t.pv * fin.param.co2Pv;
  assert.equal(t[4][1], tonnes(net));
  assert.equal(t[5][1], tonnes(net * 20));
});

test('methods chapter: no deviation nobody measured; the project comparisons with escaped names', () => {
  const { P, R } = etatEssai('exemple');
  const sans = texte(D.chapValidation(P));
  assert.doesNotMatch(sans, /\d[\d,]* %/, 'no percentage without a measured comparison');
  assert.match(sans, /« Comparer avec PVsyst »/);
  const pvsyst = TSCore.appel('TSValidation.pvsyst', [fs.readFileSync(path.join(__dirname, '..', '..', 'tests', 'donnees', 'validation', 'pvsyst-100kwp-kwh.txt'), 'utf8'), R.moteur.prod]);
  const csv = fs.readFileSync(path.join(__dirname, '..', '..', 'tests', 'donnees', 'validation', 'homer-8760.csv'), 'utf8').replace('Time,', 'Time <img src=x>,');
  const homer = TSCore.appel('TSValidation.homer', [csv.replace('Generic flat plate PV', '<b>PV</b>'), R.moteur]);
  const avec = D.chapValidation({ ...P, validation: { pvsyst: { ...pvsyst, fichier: 'r<script>.txt' }, homer: { ...homer, fichier: 'h<i>.csv' } } });
  assert.doesNotMatch(avec, /<script>|<b>PV|<i>/);
  assert.match(avec, /&lt;b&gt;PV&lt;\/b&gt; Power Output/);
  const e = pvsyst.lignes.find((l) => l.col === 'E_Grid');
  assert.match(texte(avec), new RegExp(`Énergie injectée \\(kWh\\) ${nf(e.pvsyst, 1)} ${nf(e.tessaro, 1)} [+−]${nf(Math.abs(e.ecart), 1)} %`));
});

test('heat map: a 365 × 24 bitmap, 0 h at the bottom, colours of the production scale', () => {
  const valeurs = Array.from({ length: 8760 }, (_, i) => (i % 24 === 0 ? 2 : 0));  // 0 h at full scale
  const html = D.chaleur(valeurs, 2, 'essai');
  const octets = Buffer.from(html.match(/base64,([^"]+)/)[1], 'base64');
  assert.equal(octets.toString('latin1', 0, 2), 'BM');
  assert.equal(octets.readInt32LE(18), 365);
  assert.equal(octets.readInt32LE(22), 24);
  const pixel = (x, yb) => { const i = 54 + yb * 1096 + x * 3; return [octets[i + 2], octets[i + 1], octets[i]]; };
  assert.deepEqual(pixel(0, 0), [225, 105, 5]);      // bottom row = 0 h, v = 1
  assert.deepEqual(pixel(200, 1), [255, 255, 255]);  // 1 h, v = 0
  assert.equal(D.chaleur(valeurs.slice(1), 2, 'x'), '');
});

test('finance assumptions: the rates of the settings are printed as the per cents they are', () => {
  const { P, R } = etatEssai('exemple');
  const par = R.moteur.fin.param;
  const phrase = texte(D.chapFinance(R.moteur, P)).match(/Hypothèses : [^.]*\./)[0];
  assert.ok(phrase.includes(`actualisation ${nf(par.taux, 1)} %, inflation ${nf(par.inflation, 1)} %`), phrase);
  assert.ok(phrase.includes(`(+${nf(par.hausseTarif, 1)} %/an)`), phrase);
});

test('a failing justification drops that chapter alone', () => {
  const { P, R } = etatEssai('exemple');
  const panne = { ...R, chaines: { ...R.chaines, get voc() { throw new Error('panne'); } } };
  assert.deepEqual(D.sections(P, panne).map(([k]) => k), ['simu8760', 'hybride8760', 'finance', 'elec2d', 'validation']);
});
