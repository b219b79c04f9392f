'use strict';
/**
 * The scene's mesh builders, run in Node: building and roof shapes, obstacle shapes and sizes, ground
 * shadow outlines, panel structure, string colouring, shading overlay colours, and the street of a
 * street-lighting project.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const charger = (fichier) => vm.runInThisContext(fs.readFileSync(fichier, 'utf8'), { filename: fichier });
for (const nom of ['math.js', 'maillage.js']) charger(path.join(__dirname, '..', 'g3', nom));
for (const nom of ['batiment3d.js', 'obstacles3d.js', 'panneaux3d.js', 'lampadaires3d.js']) charger(path.join(__dirname, nom));
const { V } = globalThis.G3;
const { TSBatiment3D: B3, TSObstacles3D: O3, TSPanneaux3D: P3, TSLampadaires3D: L3 } = globalThis;

/** Bounding box of a builder's positions. */
function boite(mb) {
  const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
  for (let i = 0; i < mb.pos.length; i += 3) {
    for (let k = 0; k < 3; k++) {
      min[k] = Math.min(min[k], mb.pos[i + k]);
      max[k] = Math.max(max[k], mb.pos[i + k]);
    }
  }
  return { min, max };
}

const proche = (a, b, eps = 1e-6) => assert.ok(Math.abs(a - b) <= eps, `${a} ≠ ${b}`);

test('roofs: ridge height by kind, overhangs, hips shortening the ridge, and the building turning as one', () => {
  const tan15 = Math.tan((15 * Math.PI) / 180);
  const cas = [
    // kind, highest point of the roof, x extent of the roof
    ['2pans', 3.2 + 4.5 * tan15, 6.4],
    ['4pans', 3.2 + 4.5 * tan15, 6.4],
    ['1pan', 3.2 + 9 * tan15 + 0.3 * tan15, 6.3],
    ['plat', 3.7, 6],
  ];
  for (const [toit, haut, demiX] of cas) {
    const { toit: mb } = B3.batiment({ toit, L: 12, l: 9, h: 3.2, pente: 15, couverture: 'tuile' });
    const b = boite(mb);
    proche(b.max[1], haut);
    proche(b.max[0], demiX);
  }
  // on "4pans" the ridge runs over L − l only: no roof vertex at ridge height beyond |x| = 1.5
  const q = B3.batiment({ toit: '4pans', L: 12, l: 9, h: 3.2, pente: 15, couverture: 'tuile' }).toit;
  for (let i = 0; i < q.pos.length; i += 3) if (q.pos[i + 1] > 4) assert.ok(Math.abs(q.pos[i]) <= 1.5 + 1e-9);
  // a building turned by 90° swaps its extents
  const droit = boite(B3.batiment({ toit: '2pans', L: 12, l: 9, rot: 0 }).murs);
  const tourne = boite(B3.batiment({ toit: '2pans', L: 12, l: 9, rot: 90 }).murs);
  proche(tourne.max[0] - tourne.min[0], droit.max[2] - droit.min[2], 1e-6);
  proche(tourne.max[2] - tourne.min[2], droit.max[0] - droit.min[0], 1e-6);
});

test('metal sheets get ribs every 0.19 m, tiles none; a one-slope roof rises away from its face', () => {
  const tole = B3.batiment({ toit: '2pans', L: 12, l: 9, couverture: 'tole' }).toit;
  const tuile = B3.batiment({ toit: '2pans', L: 12, l: 9, couverture: 'tuile' }).toit;
  const nervures = (tole.n - tuile.n) / 6 / 2; // two triangles per rib, two slopes
  assert.equal(nervures, Math.round(12.8 / 0.19));
  for (const [pan1, zHaut] of [['nord', 1], ['sud', -1]]) {
    const mb = B3.batiment({ toit: '1pan', L: 10, l: 6, pan1 }).toit;
    let yMax = -Infinity, zAuMax = 0;
    for (let i = 0; i < mb.pos.length; i += 3) if (mb.pos[i + 1] > yMax) [yMax, zAuMax] = [mb.pos[i + 1], mb.pos[i + 2]];
    assert.equal(Math.sign(zAuMax), zHaut, pan1);
  }
});

const BIBLIO = [
  { id: 'maison1', nom: 'Maison basse', forme: 'boite', l: 10, p: 8, h: 4, coul: '#d8c8a8' },
  { id: 'mur', nom: 'Mur', forme: 'boite', l: 20, p: 0.2, h: 2.5 },
  { id: 'haie', nom: 'Haie', forme: 'boite', l: 15, p: 1.5, h: 2.5, opacite: 0.8 },
  { id: 'citerne', nom: 'Citerne', forme: 'cylindre', r: 1.5, h: 3, z0: 6 },
  { id: 'manguier', nom: 'Manguier', forme: 'arbre', r: 5, h: 12, tronc: 3, opacite: 0.85 },
  { id: 'pylone', nom: 'Pylône', forme: 'pylone', l: 3, p: 3, h: 30 },
  { id: 'colline', nom: 'Colline', forme: 'cone', r: 80, h: 40 },
];

test('obstacles: sizes, rotation 90 swapping length and depth, crown radius override, unknown types left out', () => {
  const mur = (rot) => boite(O3.maillage({ type: 'mur', x: 3, z: -2, rot }, BIBLIO).mb);
  const b0 = mur(0), b90 = mur(90);
  proche(b0.max[0] - b0.min[0], 20);
  proche(b90.max[2] - b90.min[2], 20);
  proche(b90.max[0] - b90.min[0], 0.2);
  const maison = boite(O3.maillage({ type: 'maison1', x: 0, z: 0 }, BIBLIO).mb);
  proche(maison.max[1], 4.2, 1e-9); // roof slab on top
  proche(maison.max[0], 5.3, 1e-9); // 0.3 m overhang
  const arbre = (r) => boite(O3.maillage({ type: 'manguier', x: 4, z: 4, r }, BIBLIO).mb);
  assert.ok(arbre(8).max[1] - arbre(undefined).max[1] > 2, 'a larger crown radius makes a larger tree');
  const citerne = boite(O3.maillage({ type: 'citerne', x: 0, z: 0 }, BIBLIO).mb);
  proche(citerne.max[1], 9);
  proche(citerne.min[1], 0); // its support reaches the ground
  assert.equal(O3.maillage({ type: 'inconnu', x: 0, z: 0 }, BIBLIO), null);
  assert.equal(O3.maillage({ type: 'haie', x: 0, z: 0 }, BIBLIO).alpha, 0.85);
  assert.equal(O3.maillage({ type: 'mur', x: 0, z: 0 }, BIBLIO).alpha, 1);
  for (const type of ['pylone', 'colline']) assert.ok(O3.maillage({ type, x: 0, z: 0 }, BIBLIO).mb.n > 0, type);
});

test('trees are the same shape at the same place and differ elsewhere', () => {
  const pos = (x, z) => O3.maillage({ type: 'manguier', x, z }, BIBLIO).mb.pos;
  assert.deepEqual(pos(7, -11), pos(7, -11));
  assert.notDeepEqual(pos(7, -11).map((v, i) => v - (i % 3 === 0 ? 7 : i % 3 === 2 ? -11 : 0)),
    pos(2, 5).map((v, i) => v - (i % 3 === 0 ? 2 : i % 3 === 2 ? 5 : 0)));
  const g = O3.generateur(0, 0);
  const v = g();
  assert.equal(v, (9301 + 49297) / 233280, 'a seed of 0 starts from 1');
});

test('ground shadows: the convex hull of each volume pushed along the sun to the ground', () => {
  assert.deepEqual(O3.enveloppe([[0, 0], [2, 0], [1, 1], [2, 2], [0, 2], [1, 0.5]]), [[0, 0], [2, 0], [2, 2], [0, 2]]);
  const cube = { forme: 'boite', min: [0, 0, 0], max: [1, 2, 1] };
  const [zenith] = O3.ombresAuSol([cube], [0, 1, 0]);
  assert.equal(zenith.length, 4, 'sun overhead: the footprint');
  // sun from the south-east at 45°: the 2 m top throws the shadow 2 m towards the north-west
  const s = V.norm([1, Math.SQRT2, 1]);
  const [ombre] = O3.ombresAuSol([cube], s);
  const xs = ombre.map((p) => p[0]);
  proche(Math.min(...xs), -1.414213562, 1e-6);
  const cone = O3.ombresAuSol([{ forme: 'cone', c: [0, 0], r: 1, h: 10 }], V.norm([0, 1, 1]));
  proche(Math.min(...cone[0].map((p) => p[1])), -10, 1e-9);
  assert.equal(O3.ombresAuSol([{ forme: 'sphere', c: [0, 5, 0], r: 1 }, { forme: '?' }], [0, 1, 0]).length, 1);
});

/** A row of n panels 1 × 2 m tilted towards +Z at a given height. */
function rangee(n, y) {
  return Array.from({ length: n }, (_, i) => {
    const a = [i * 1.1, y, 0], b = [i * 1.1 + 1, y, 0], c = [i * 1.1 + 1, y + 1, -1.7], d = [i * 1.1, y + 1, -1.7];
    const nrm = V.norm(V.cross(V.sub(b, a), V.sub(d, a)));
    return { id: `P${i + 1}`, pts: [a, b, c, d], centre: V.mul(V.add(a, c), 0.5), n: nrm };
  });
}

test('panel structure: legs only for panels over 0.3 m above their support, hooks only on roofs', () => {
  const pan = { L: 2000, l: 1000, e: 35, cadre: 'noir', fond: 'blanc' };
  const cas = [
    // height, support level, on a roof, structure vertices per panel
    [0.8, 0, false, 2 * 6 * 6 + 4 * 4 * 6 + 4 * 4 * 6], // rails, clamps, legs
    [3.3, 3.25, false, 2 * 6 * 6 + 4 * 4 * 6],
    [3.5, null, true, 2 * 6 * 6 + 4 * 4 * 6 + 4 * 4 * 6], // rails, clamps, hooks
  ];
  for (const [y, base, surToit, n] of cas) {
    const m = P3.champ(rangee(3, y), pan, { base, surToit });
    assert.equal(m.structure.n, 3 * n, `${y} ${base}`);
    assert.equal(m.verre.n, 18);
  }
  assert.deepEqual(P3.dos({ fond: 'verre' }), { couleur: '#6d7f99', alpha: 0.75 });
  assert.deepEqual(P3.dos({ fond: 'blanc' }), { couleur: '#e9e9e9', alpha: 1 });
});

test('strings: panel i in string floor(i ÷ ns), none beyond the string count', () => {
  const { voile, cables } = P3.chaines(rangee(7, 1), 3, 2);
  assert.equal(voile.n, 6 * 6, 'the 7th panel belongs to no string');
  const couleurs = new Set();
  for (let i = 0; i < voile.col.length; i += 18) couleurs.add(voile.col.slice(i, i + 3).join());
  assert.equal(couleurs.size, 2);
  assert.ok(cables.n > 0);
});

test('shading overlay colours by mode and fraction', () => {
  const cas = [
    ['normal', 0.01, null], ['normal', 0.05, '#555555'], ['normal', 0.4, '#2a2a2a'], ['normal', 0.7, '#000000'],
    ['pertes', 0.01, '#1a8f4c'], ['pertes', 0.06, '#f0a020'], ['pertes', 0.2, '#c8102e'],
  ];
  for (const [mode, f, couleur] of cas) assert.equal(P3.couleurOmbre(f, mode), couleur, `${mode} ${f}`);
  const mb = P3.voileOmbres(rangee(3, 1), { P1: 0.5, P3: 0.01 }, 'normal');
  assert.equal(mb.n, 6);
});

test('panel cells: half-cut from 100 cells, else six per row; count from the length when missing', () => {
  const cas = [
    [{ cel: 144 }, { demi: true, rangees: 12, colonnes: 6 }],
    [{ cel: 72 }, { demi: false, rangees: 12, colonnes: 6 }],
    [{ L: 2278 }, { demi: true, rangees: 12, colonnes: 6 }],
    [{ L: 2000 }, { demi: true, rangees: 11, colonnes: 6 }],
    [{ L: 1500 }, { demi: false, rangees: 12, colonnes: 6 }],
  ];
  for (const [pan, attendu] of cas) assert.deepEqual(P3.disposition(pan), attendu, JSON.stringify(pan));
});

test('street lights: poles along the road, each with its lamp, battery box and panel tilted towards the equator', () => {
  const lamp = { w: 40, wc: 450, ah: 150, u: 12.8 };
  const cas = [
    // latitude, count asked, poles drawn, side of the equator (+Z is south)
    [6, 10, 10, 1],
    [-12, 45, 30, -1],
    [0, 1, 1, 1],
  ];
  for (const [lat, nb, n, s] of cas) {
    const P = { site: { lat }, lampadaire: { nb, hauteur: 8, ecart: 20 } };
    const d = L3.disposition(P, { lamp }, 15);
    assert.equal(d.poteaux.length, n, `${nb} asked`);
    d.poteaux.forEach((p, i) => proche(p[0], (i - (n - 1) / 2) * 20));
    const m = L3.maillages(d);
    assert.equal(m.poteaux.length, n);
    assert.equal(m.lumieres.n, n * 36, 'one light face per pole');
    const p0 = d.poteaux[0];
    const mat = boite(m.poteaux[0].structure);
    proche(mat.min[1], 0);
    assert.ok(mat.max[1] >= 8 && mat.max[1] < 8.5, `pole top ${mat.max[1]}`);
    const lumieres = boite(m.lumieres);
    assert.ok(Math.abs(lumieres.min[2]) < 3 && Math.abs(lumieres.max[2]) < 3, 'the lamps light the road from above it');
    assert.ok(lumieres.min[1] > 7.5, `lamps at ${lumieres.min[1]} m`);
    const batterie = boite(m.poteaux[0].batterie);
    assert.ok(batterie.min[1] > 1 && batterie.max[1] < 8, 'the battery box hangs on the pole');
    // panel: side √(Wc ÷ 200) × 0.9 m, above the pole, its face tilted by 15° towards the equator
    const { mb, n: normale } = L3.panneau(d, p0);
    const cote = Math.sqrt(450 / 200) * 0.9;
    const verre = mb.pos.slice(0, 18);
    const [a, b, c] = [verre.slice(0, 3), verre.slice(3, 6), verre.slice(6, 9)];
    proche(V.len(V.sub(b, a)), cote);
    proche(V.len(V.sub(c, b)), cote);
    assert.ok(Math.min(a[1], b[1], c[1]) > 8, 'above the pole');
    proche(normale[1], Math.cos((15 * Math.PI) / 180));
    proche(normale[2], s * Math.sin((15 * Math.PI) / 180));
    const nFace = V.norm(V.cross(V.sub(b, a), V.sub(c, a)));
    proche(V.dot(nFace, normale), 1);
  }
});
