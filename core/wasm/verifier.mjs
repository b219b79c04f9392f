// Checks core.wasm against the native CLI and against JavaScript itself: instantiates the module with
// a WASI stub (every WASI function answers ENOSYS), calls a few entries through the export contract
// and compares each answer with `tessaro-calc appel`, then compares the TSJs entries with what this
// JavaScript engine gives on many drawn inputs.
//   node core/wasm/verifier.mjs build/page/core.wasm build/bin/tessaro-calc
import { readFileSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { chargerCoeur } from './charger.mjs';

const [cheminWasm, cheminCli] = process.argv.slice(2);
if (!cheminWasm || !cheminCli) {
  console.error('usage : node verifier.mjs core.wasm tessaro-calc');
  process.exit(2);
}

const appel = await chargerCoeur(cheminWasm);

/** A sample file of the comparisons with reference programs. */
const echantillon = (nom) => readFileSync(new URL(`../../tests/donnees/validation/${nom}`, import.meta.url), 'utf8');

const cas = [
  ['TSSoleil.masseAir', '[60]'],
  ['TSSoleil.masseAir', '[90]'],
  ['TSSoleil.i0', '[182]'],
  ['TSJs.mulberry32', '[4242, 4]'],
  ['TSJs.fnv1a', '["☀ énergie 😀"]'],
  ['TSJs.toFixed', '[1.005, 2]'],
  ['TSJs.round', '[-0.5]'],
  ['TSCore.fonctions', '[]'],
  ['Nope', '[]'],
  ['TSSoleil.masseAir', '["60"]'],
  ['TSHybride.rainflow', '[[0, 1, 0.4, 0.6, 0]]'],
  // The engine's figures (production chain, loss cascade, dispatch, Monte-Carlo, ageing, checks) and
  // the shading study agree bit for bit: the core computes its elementary functions itself.
  ['TSMoteur.calculer', JSON.stringify([projetHybride(), {}, {}])],
  ['TSScene.etude', JSON.stringify([projetToiture(), { n: 12 }])],
  // The earthing design with a lightning rod and a foundation loop (every traced step, French numbers).
  ['TSTerre.calcul', JSON.stringify([{ site: { pays: 'BF', lat: 12.4 }, batiment: { L: 10, l: 8, h: 3 },
    terre: { paratonnerre: true, fondFouille: true, sol: 'laterite', classeLPS: 'II' } },
  { chaines: { voc: 798.4, vocMax: 850, nStr: 2, mppt: { n: 2 } }, cables: { dc: { L: 20 }, ac: { S: 25, L: 12 } } }])],
  // Sources and main board: a refused free arrangement, a generator without rating, the exchanges and fuel.
  ['TSSources.calcul', JSON.stringify([{ systeme: 'hybride', materiel: { phases: 3 }, atsMontage: { mode: 'libre', texte: 'ATS1 = S1 + ATS2' },
    sources: [{ type: 'reseau', nom: 'Réseau', kva: 60, prio: 'principale' }, { type: 'groupe', nom: 'GE', kva: 0, prio: 'secours' },
      { type: 'reseau', nom: 'Réseau 2', kva: 0, prio: 'secondaire' }] },
  { B: { Psimult: 40000 }, sim: { totaux: { conso: 90000, reseau: 30000, groupe: 12000, nonServi: 1000 }, heures: [{ groupe: 4000 }] } }])],
  // The boards of a three-phase switchboard on a 120/208 V grid (√3 departures) and the checks of a
  // small off-grid bank (12,8 V batteries in series).
  ['TSU12.coffret', JSON.stringify([{ pays: { mono: 120, tri: 208 }, besoins: [{ nom: 'Bureaux', w: 1500, qte: 2 }] },
    { ond: { id: 'x', kind: 'reseau', ph: 3 }, chaines: { nStr: 4, parMppt: 2, ns: 16, voc: 810 }, pan: { isc: 11.6 },
      cables: { ac: { tgbt: true, tri: true, nOnd: 1, calibre: 80, calT: 125, barre: 160 } } }])],
  ['TSU12.verifs', JSON.stringify([{ materiel: { nbS: 5, nbP: 12 }, autonomie: 0.3 },
    { bat: { mod: 'LFP', chimie: 'LFP', u: 12.8 }, cables: { dc: { S: 4, du: 1.7 } } }])],
  // Exchange files, byte for byte: a workbook with a formula (deflated zip, dated), a GLB, a PVsyst panel.
  ['TSEchanges.xlsx', JSON.stringify([[{ nom: 'Bilan', lignes: [['Appareil', 'W'], ['Frigo <1>', 150], ['Total', { f: 'SOMME(B2:B2)', v: 150 }]] }],
    'Essai', { annee: 2026, mois: 12, jour: 16, heure: 22, minute: 40, seconde: 0 }])],
  ['TSEchanges.glb', JSON.stringify([[{ nom: 'toit', pos: [0, 1, 0, 0, 1, 2, 3, 1, 0], nor: [0, 2, 0, 0, 1, 0, 0, 1, 0], col: [1, 0, 0, 1, 0, 0, 1, 0, 0] }]])],
  ['TSEchanges.panDepuisPvsyst', JSON.stringify(['Manufacturer=A\nModel=B\nVoc=49.9\nIsc=14\nmuVocSpec=-139.7\nNCelS=60\n', 'a.PAN'])],
  // The comparisons with reference programs on the sample report (text) and hourly export (French number texts).
  ['TSValidation.pvsyst', JSON.stringify([echantillon('pvsyst-100kwp-kwh.txt'),
    { kwc: 105, pr: 0.8, mois: Array.from({ length: 12 }, (_, m) => ({ ghi: 140 + m, dhi: 70, ta: 25, poa: 150, geff: 140, earray: 11000, egrid: 10700, pr: 0.8 })) }])],
  ['TSValidation.homer', JSON.stringify([echantillon('homer-8760.csv'), { prod: { eGrid: 4500 }, hyb: { resultat: { servie: 4000, achat: 2000, vente: 400 }, soc: [0.5, 0.7] } }])],
  // Settings and assistant: haversine distance, a currency change, the failure classifier, the pre-sizing.
  ['TSSitesMeteo.dist', '[-4.325, 15.322, 5.35, -4.0]'],
  ['TSU12.changerDevise', JSON.stringify([{ devise: 'CDF', tauxChange: 2850, snel: 342, prix: { A: 285000 } }, 'EUR', 0.93])],
  ['TSU12.erreurMeteo', JSON.stringify(['dial tcp: connection refused; HTTP 503; x509'])],
  ['TSAssistant.preDimensionnement', JSON.stringify([projetHybride()])],
  // The whole recalculation of the example project (sizing, shading study, typical days, engine, economics).
  ['TSApp.recalculer', JSON.stringify([projetExemple(), { avecEtude: true }])],
  // A dossier-like document as a Word file: title page, chapters, a landscape plate, a table, a picture.
  ['TSDocxNatif.creer', JSON.stringify([documentEssai(), { titre: 'Essai', brouillon: true, date: '2026-12-16T10:20:30Z' }])],
];
// The calculation note and its workbook, on the example's settled project and results.
{
  const { P, R } = JSON.parse(appel('TSApp.recalculer', JSON.stringify([projetExemple(), {}])));
  cas.push(['TSNote.chapitres', JSON.stringify([P, R])], ['TSNote.classeur', JSON.stringify([P, R])]);
  // The report images' framing (trigonometry of the side choice) and the layout plan, on the example.
  cas.push(['TSImg.cadrageToit', JSON.stringify([P, R])], ['TSImg.vueDessus', JSON.stringify([P, R])],
    ['TSImg.moments', JSON.stringify([P, R])], ['TSImg.planCalepinage', JSON.stringify([P, R])]);
}

// The technical room of a hybrid with six strings and two battery strings behind a transfer switch: its
// devices, the cable routes (square roots and trunking offsets) and an eight-battery rack of typical size.
{
  const P = { systeme: 'hybride', archi: { ats: true }, pays: { reseauNom: 'CIE' }, cab3d: { dep: { ond: [0.2, 0, 0] } } };
  const R = { ond: { kind: 'hybride', nmppt: 2, L: 330, l: 470, e: 140 }, bat: { chimie: 'LFP', kg: 45, montage: 'rack' },
    prop: { nbS: 4, nbP: 2 }, chaines: { nStr: 6 }, cables: { dc: { S: 6 }, bat: { S: 35 }, ac: { S: 10 } } };
  const modele = JSON.parse(appel('TSCab3D.modele', JSON.stringify([P, R])));
  cas.push(['TSCab3D.modele', JSON.stringify([P, R])], ['TSCab3D.chemins', JSON.stringify([{ modele }])],
    ['TSCab3D.listeCables', JSON.stringify([modele, []])], ['TSCab3D.supports', JSON.stringify([P, R])]);
}

function documentEssai() {
  const png = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
  return '<!doctype html><html><head><title>Essai</title></head><body><div class="pied">Société · 2026</div>' +
    '<section class="garde"><div class="titre">Étude</div><div class="projet">Villa</div></section>' +
    '<section><h2>1. Texte</h2><p>Énergie <b>12 424</b> Wh/j</p><table><tr><th>A</th><th>B</th></tr>' +
    '<tr><td colspan="2" style="background:#eef">x</td></tr></table></section>' +
    `<section class="a3"><h2>2. Plan</h2><img src="data:image/png;base64,${png}" width="300"></section>` +
    '<section><h2>3. Fin</h2><ul><li>un</li><li>deux</li></ul></section></body></html>';
}

// A hybrid house on a random grid: production, dispatch, ageing and 100 Monte-Carlo years.
function projetHybride() {
  return {
    nom: 'Villa Limete', systeme: 'hybride', site: { lat: -4.325, lon: 15.322 },
    meteo: { ghi: [4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4, 4.2, 4.4, 4.5, 4.5, 4.4], t: [26, 26.5, 26.5, 26.5, 26, 24, 23, 24, 25.5, 26, 26, 26] },
    besoins: [{ w: 250, qte: 1, h: 12, nuit: 0.5 }, { w: 9, qte: 14, h: 5, nuit: 0.8 }],
    autonomieH: 6, groupe: { kva: 5 },
    hybride: { reseau: 'aleatoire', coupuresJour: 1.5, dureeCoupure: 4 },
    materiel: { panneau: 'nv-f443', onduleur: 'co-5k-lp1', nOnd: 1, batterie: 'co-seg51', nbS: 1, nbP: 2 },
    champ: { pose: 'surimpose', incl: 15, n: 12 },
  };
}
// A 12-panel gabled roof with a neighbouring house: calepinage, annual shading study and shading table.
function projetToiture() {
  return {
    site: { lat: 10, lon: 15.3, modele: 'cite' },
    meteo: { lat: 10, lon: 15.3, ghi: [5.6, 6.1, 6.3, 6.0, 5.5, 5.0, 4.6, 4.5, 4.9, 5.2, 5.5, 5.5],
      t: [26, 28, 30, 31, 30, 28, 26, 26, 27, 28, 27, 26] },
    batiment: { toit: '2pans', L: 12, l: 9, h: 3.2, pente: 15, rot: 0, couverture: 'tole' },
    champ: { pose: 'surimpose', face: 'auto', incl: 15, az: 0, portrait: true, marge: 0.4, espacement: 0.02, n: 12 },
    obstacles: [{ type: 'maison2', x: 0, z: 12, rot: 0 }],
    materiel: { panneau: 'nv-f550' },
  };
}
// The example project as saved by the page.
function projetExemple() {
  return JSON.parse(readFileSync(new URL('../../tests/donnees/exemple.tsolar', import.meta.url), 'utf8'));
}
let ecarts = 0;
function sans(texte, membres) {
  if (!membres) return texte;
  const r = JSON.parse(texte);
  for (const m of membres) delete r[m];
  return JSON.stringify(r);
}
for (const [nom, args, ignores] of cas) {
  const wasm = sans(appel(nom, args), ignores);
  const cli = sans(spawnSync(cheminCli, ['appel', nom], { input: args, encoding: 'utf8', maxBuffer: 64 << 20 }).stdout.replace(/\n$/, ''), ignores);
  const egal = wasm === cli;
  if (!egal) ecarts++;
  const court = (t, n) => (t.length > n ? `${t.slice(0, n - 3)}...` : t);
  console.log(`${egal ? 'ok   ' : 'ECART'} ${nom} ${court(args, 600)} -> ${court(wasm, 80)}`);
  if (!egal) {
    let i = 0;
    while (i < wasm.length && wasm[i] === cli[i]) i++;
    console.log(`      premier écart au caractère ${i} : wasm …${wasm.slice(Math.max(0, i - 60), i + 40)}`);
    console.log(`                                    cli  …${cli.slice(Math.max(0, i - 60), i + 40)}`);
  }
}

// The TSJs entries against this engine's own JavaScript.
function mulberry32(a) {
  return function () {
    let t = (a += 0x6d2b79f5);
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
function fnv1a(texte) {
  let h = 0x811c9dc5;
  for (let i = 0; i < texte.length; i++) {
    h ^= texte.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return (h >>> 0).toString(36);
}
const tirage = mulberry32(20240601);
const nombreTire = () => {
  const mantisse = tirage() * 2 - 1;
  const choix = tirage();
  if (choix < 0.3) return Math.round(mantisse * 2000) / 2 + (tirage() < 0.5 ? 0 : 0.005);
  return mantisse * 10 ** Math.floor(tirage() * 40 - 20);
};
const comparaisons = [];
for (let k = 0; k < 3000; k++) {
  const x = nombreTire();
  const d = Math.floor(tirage() * 21);
  comparaisons.push(['TSJs.round', [x], JSON.stringify(Math.round(x))]);
  comparaisons.push(['TSJs.toFixed', [x, d], JSON.stringify(x.toFixed(d))]);
}
for (let k = 0; k < 3000; k++) {
  const bits = new DataView(new ArrayBuffer(8));
  bits.setUint32(0, Math.floor(tirage() * 4294967296));
  bits.setUint32(4, Math.floor(tirage() * 4294967296));
  const x = bits.getFloat64(0);
  if (Number.isFinite(x)) comparaisons.push(['TSJs.enTexte', [x], JSON.stringify(String(x))]);
}
for (const x of [1e21, 1e-7, 1e-6, 999999999999999900000, 123e-20, -0, 5e-324, 2 ** 53 + 2]) {
  comparaisons.push(['TSJs.enTexte', [x], JSON.stringify(String(x))]);
}
for (let k = 0; k < 300; k++) {
  const texte = Array.from({ length: Math.floor(tirage() * 12) },
    () => String.fromCodePoint([0x61, 0xe9, 0x2600, 0x1f600][Math.floor(tirage() * 4)] + Math.floor(tirage() * 20))).join('');
  comparaisons.push(['TSJs.fnv1a', [texte], JSON.stringify(fnv1a(texte))]);
}
const graine = 987654321;
const suite = mulberry32(graine);
comparaisons.push(['TSJs.mulberry32', [graine, 1000], JSON.stringify(Array.from({ length: 1000 }, suite))]);
let ecartsJs = 0;
for (const [nom, args, attendu] of comparaisons) {
  const obtenu = appel(nom, JSON.stringify(args));
  if (obtenu !== attendu) {
    if (++ecartsJs <= 10) console.log(`ECART ${nom} ${JSON.stringify(args)} : ${obtenu} au lieu de ${attendu}`);
  }
}
ecarts += ecartsJs;
console.log(`${comparaisons.length - ecartsJs}/${comparaisons.length} réponses TSJs identiques à JavaScript`);
process.exit(ecarts === 0 ? 0 : 1);
