'use strict';
/**
 * The equipment, its cables and the earth electrode, run in Node: where the devices stand for each kind of
 * place the engine gives (outside wall, technical room, plinth, beside a ground field), the east wall as
 * the mirror of the west one, a building turned by 90° turning devices, cables and electrode with it, the
 * devices drawn from the results, the electrode's layout, and the scene drawing the equipment while an
 * earthing study that fails to draw leaves the rest in place.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const charger = (fichier) => vm.runInThisContext(fs.readFileSync(fichier, 'utf8'), { filename: fichier });
for (const nom of ['math.js', 'maillage.js']) charger(path.join(__dirname, '..', 'g3', nom));
charger(path.join(__dirname, '..', 'shell', 'format.js'));
for (const nom of ['batiment3d.js', 'obstacles3d.js', 'panneaux3d.js', 'equipements3d.js', 'lampadaires3d.js']) charger(path.join(__dirname, nom));
const { V } = globalThis.G3;
const Q3 = globalThis.TSEquipements3D;

const ONDULEUR = { id: 'co-3-6k-lp1', fab: 'Cooli', mod: 'SUN-3.6K-SG03LP1 hybride 48 V', pac: 3600, L: 330, l: 580, e: 232 };
const BATTERIE = { id: 'vi-lfp-12-100', fab: 'Victron Energy', mod: 'Lithium Battery Smart 12.8V 100Ah', chimie: 'LFP', u: 12.8, ah: 100, montage: 'sol', L: 322, l: 176, e: 237 };
const MURALE = { id: 'co-rwm61', fab: 'Cooli', mod: 'RW-M6.1-B', chimie: 'LFP', u: 51.2, ah: 120, montage: 'mur', L: 650, l: 480, e: 160 };
const REGULATEUR = { id: 'vi-mppt-100-30', fab: 'Victron Energy', mod: 'SmartSolar MPPT 100/30', ich: 30 };

const P0 = { batiment: { toit: '2pans', L: 12, l: 9, h: 3.2, pente: 15, rot: 0 }, materiel: { nOnd: 1, nbS: 1, nbP: 4, nReg: 1 } };
const R0 = { ond: ONDULEUR, bat: BATTERIE, terre: { sol: { type: 'piquets', n: 3, L: 2, R: 9.24, txt: '3 piquets de 2 m en ligne' } } };

/** The places the engine gives on a 12 × 9 m building (or beside a ground field), decal 1.5 m. */
const PLACES = {
  mur: { base: [-6.02, 0, 1.5], dir: [-1, 0, 0], along: [0, 0, 1], position: 'mur', sol: false, hauteur: 1.2 },
  local: { base: [-5.4, 0, 1.5], dir: [1, 0, 0], along: [0, 0, 1], position: 'local', sol: false, hauteur: 1.2 },
  sol: { base: [-8.2, 0, 1.5], dir: [-1, 0, 0], along: [0, 0, 1], position: 'sol', sol: true, hauteur: 0.3 },
  champ: { base: [-12, 0, 1.5], dir: [-1, 0, 0], along: [0, 0, 1], position: 'champ', sol: true, hauteur: 0.3 },
};

/** One panel 1 × 1.7 m on the roof, its centre at c. */
function panneau(c) {
  const pts = [[-0.5, -0.2, 0.85], [0.5, -0.2, 0.85], [0.5, 0.2, -0.85], [-0.5, 0.2, -0.85]].map((q) => V.add(c, q));
  return { id: 'P1', pts, centre: c, n: [0, 0.97, 0.24] };
}

function boite(pos) {
  const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
  for (let i = 0; i < pos.length; i += 3) {
    for (let k = 0; k < 3; k++) {
      min[k] = Math.min(min[k], pos[i + k]);
      max[k] = Math.max(max[k], pos[i + k]);
    }
  }
  return { min, max };
}

/**
 * The drawn geometry: every corner of the devices' boxes, labels, pad and frame, every point of the cable
 * runs, and the electrode's rods, pits, wall foot, bar and loop.
 */
function points(P, R, E, panneaux) {
  const m = Q3.maillages(E, Q3.implantation(P, R, E), panneaux);
  const x = Q3.exterieur(E);
  const g = Q3.terre(P, R, x.base, E.along, x.dir);
  const r = [];
  for (const mb of [...m.objets.map((o) => o.mb), m.socle, Q3.maillagesTerre(g).regards].filter(Boolean)) {
    for (let i = 0; i < mb.pos.length; i += 3) r.push([mb.pos[i], mb.pos[i + 1], mb.pos[i + 2]]);
  }
  for (const c of m.chemins) r.push(...c.chemin);
  r.push(...g.piquets, g.pied, g.barre, g.o, ...(g.boucle || []));
  return r;
}

const arrondi = (p) => p.map((v) => (Math.round(v * 1e6) / 1e6 + 0).toFixed(6)).join(' ');
/** Same points, each counted once (a mirrored box splits its faces along the other diagonal). */
const memesPoints = (a, b, message) => assert.deepEqual([...new Set(a.map(arrondi))].sort(), [...new Set(b.map(arrondi))].sort(), message);
const proche = (a, b, eps = 1e-9, message = '') => assert.ok(Math.abs(a - b) <= eps, `${message} ${a} ≠ ${b}`);

test('devices by place: on the outside wall, inside the room, on a plinth, beside a ground field', () => {
  const cas = [
    // place, inverter x range, bottom height, pad
    ['mur', [-6.252, -6.02], 1.2, false],
    ['local', [-5.4, -5.168], 1.2, false],
    ['sol', [-8.432, -8.2], 0.3, true],
    ['champ', [-12.232, -12], 0.3, true],
  ];
  for (const [place, [x0, x1], y, pad] of cas) {
    const E = PLACES[place];
    const m = Q3.maillages(E, Q3.implantation(P0, R0, E), []);
    const corps = m.objets.find((o) => o.info.sorte === 'onduleur' && !o.info.etiquette);
    const b = boite(corps.mb.pos);
    proche(b.min[0], x0, 1e-9, `${place} x min`);
    proche(b.max[0], x1, 1e-9, `${place} x max`);
    proche(b.min[1], y, 1e-9, `${place} bottom`);
    proche(b.max[1] - b.min[1], 0.58, 1e-9, `${place} height: the tallest size`);
    proche(b.max[2] - b.min[2], 0.33, 1e-9, `${place} width along the wall`);
    // the label lies on the front face, 2 mm proud, towards the front direction
    const face = boite(m.objets.find((o) => o.info.sorte === 'onduleur' && o.info.etiquette).mb.pos);
    proche(face.min[0], E.dir[0] < 0 ? x0 - 0.002 : x1 + 0.002, 1e-9, `${place} label`);
    assert.equal(Boolean(m.socle), pad, `${place} pad`);
    if (pad) proche(boite(m.socle.pos).min[1], 0, 1e-9, 'pad on the ground');
  }
});

test('the east wall is the mirror of the west wall for devices, cables and electrode', () => {
  const miroir = (p) => [-p[0], p[1], p[2]];
  for (const place of ['mur', 'local', 'sol']) {
    const ouest = PLACES[place];
    const est = { ...ouest, base: miroir(ouest.base), dir: miroir(ouest.dir) };
    const pan = panneau([-2, 3.6, -2.5]);
    const panEst = { ...pan, pts: pan.pts.map(miroir), centre: miroir(pan.centre) };
    memesPoints(points(P0, R0, est, [panEst]), points(P0, R0, ouest, [pan]).map(miroir), place);
  }
});

test('a building turned by 90° turns devices, cables and electrode with it', () => {
  const tourner = (p) => [-p[2], p[1], p[0]]; // x' = x cos r − z sin r, z' = x sin r + z cos r at r = 90°
  const R = { ...R0, reg: REGULATEUR, terre: { sol: { type: 'boucle+piquets', n: 2, L: 2, R: 7.1 } } };
  for (const place of ['mur', 'local']) {
    const E = PLACES[place];
    const E90 = { ...E, base: tourner(E.base), dir: tourner(E.dir), along: tourner(E.along) };
    const P90 = { ...P0, batiment: { ...P0.batiment, rot: 90 } };
    const pan = panneau([3, 3.6, 2.5]);
    const pan90 = { ...pan, pts: pan.pts.map(tourner), centre: tourner(pan.centre) };
    memesPoints(points(P90, R, E90, [pan90]), points(P0, R, E, [pan]).map(tourner), place);
  }
});

test('devices from the results: counts, sizes, labels and tooltips', () => {
  const E = PLACES.mur;
  const de = (P, R) => Q3.implantation(P, R, E);
  const sortes = (liste) => liste.map((a) => a.sorte);
  assert.deepEqual(de(P0, {}), [], 'nothing sized, nothing drawn');
  assert.deepEqual(sortes(de(P0, { bat: BATTERIE })), ['batterie', 'batterie', 'batterie', 'batterie'], 'no inverter: no boxes');
  assert.deepEqual(sortes(de(P0, { ond: ONDULEUR, reg: REGULATEUR })), ['onduleur', 'coffret-dc', 'coffret-ac', 'regulateur']);
  // an inverter group: one box per unit (at most four), the AC box after the last one, the batteries beyond
  const groupe = { ...ONDULEUR, mod: '2 × SUN-3.6K-SG03LP1 hybride 48 V', pac: 7200, nUnites: 2, unite: ONDULEUR };
  const deux = de({ ...P0, materiel: { ...P0.materiel, nOnd: 2 } }, { ond: groupe, bat: BATTERIE });
  const [o1, o2] = deux.filter((a) => a.sorte === 'onduleur');
  proche(o2.v - o1.v, 0.33 + 0.2);
  proche(deux.find((a) => a.sorte === 'coffret-ac').v, o2.v + 0.8);
  proche(deux.find((a) => a.sorte === 'batterie').v, o2.v + 1.6);
  assert.equal(o1.tip, 'Onduleur Cooli SUN-3.6K-SG03LP1 hybride 48 V');
  assert.deepEqual(o1.etiquette, ['Cooli', 'SUN-3.6K-SG03LP1 hybride 48 V', '3\u202f600 W']);
  // batteries: at most 16 drawn; floor ones in rows of six with a second layer 0.6 m up
  const banc = de({ ...P0, materiel: { nbS: 4, nbP: 6 } }, { bat: BATTERIE });
  assert.equal(banc.length, 16);
  assert.equal(banc[0].tip, 'Batterie Victron Energy Lithium Battery Smart 12.8V 100Ah – 24 batteries');
  assert.deepEqual(banc[0].etiquette, ['Victron Energy', '12,8 V 100 Ah', 'LFP']);
  proche(banc[5].v - banc[0].v, 5 * (0.322 + 0.05));
  assert.deepEqual([banc[0].y, banc[6].y, banc[12].y], [0, 0.6, 0]);
  assert.ok(banc[12].v > banc[5].v + 0.3, 'a third group farther along');
  // wall-mounted ones: rows of four, the second 0.8 m lower; the thinnest size is the depth
  const murales = de({ ...P0, materiel: { nbS: 1, nbP: 6 } }, { bat: MURALE });
  assert.deepEqual(murales.map((a) => Math.round(a.y * 10) / 10), [1.2, 1.2, 1.2, 1.2, 0.4, 0.4]);
  assert.deepEqual([murales[0].w, murales[0].h, murales[0].d], [0.48, 0.65, 0.16]);
  assert.equal(murales[0].couleur, '#c9ced6');
  assert.equal(de(P0, { bat: { ...BATTERIE, chimie: 'GEL' } })[0].couleur, '#333c48');
  // missing sizes take the usual inverter box
  const t = de(P0, { ond: { fab: 'X', mod: 'Y' } })[0];
  assert.deepEqual([t.w, t.h, t.d], [0.3, 0.45, 0.15]);
});

test('cables: from the lowest panel to the DC box top, DC box to inverter, inverter to battery and AC box', () => {
  const E = PLACES.mur;
  const haut = panneau([0, 4.2, -1]), bas = panneau([1, 3.5, -3]);
  const appareils = Q3.implantation(P0, R0, E);
  const { chemins } = Q3.maillages(E, appareils, [haut, bas]);
  const dessus = (a) => [a.v, a.y + a.h];
  const [dc, ond, ac, bat] = ['coffret-dc', 'onduleur', 'coffret-ac', 'batterie'].map((s) => appareils.find((a) => a.sorte === s));
  const bouts = chemins.map((c) => [c.couleur, c.chemin[0], c.chemin[c.chemin.length - 1]]);
  // [colour, start, end]: (x, y, z) of the ends; devices stand at x = −6.02 − u, z = 1.5 + v
  const milieu = (a) => -6.02 - a.u0 - a.d / 2;
  const attendus = [
    ['#c8102e', [1, 3.5, -3], [milieu(dc), dc.y + dc.h, 1.5 + dc.v]],
    ['#222222', [1, 3.5, -2.96], [milieu(dc), dc.y + dc.h, 1.54 + dc.v]],
    ['#c8102e', [milieu(dc), dc.y, 1.5 + dc.v], [milieu(ond), ond.y, 1.5 + ond.v]],
    ['#c8102e', [milieu(ond), ond.y, 1.5 + ond.v], [milieu(bat), ...dessus(bat).reverse().map((v, i) => (i ? 1.5 + v : v))]],
    ['#222222', [milieu(ond), ond.y, 1.55 + ond.v], [milieu(bat), bat.y + bat.h, 1.55 + bat.v]],
    ['#1450b4', [milieu(ond), ond.y + ond.h, 1.5 + ond.v], [milieu(ac), ac.y + ac.h, 1.5 + ac.v]],
  ];
  assert.equal(bouts.length, attendus.length);
  bouts.forEach(([couleur, a, b], i) => {
    assert.equal(couleur, attendus[i][0], `run ${i}`);
    for (let k = 0; k < 3; k++) {
      proche(a[k], attendus[i][1][k], 1e-9, `run ${i} start ${k}`);
      proche(b[k], attendus[i][2][k], 1e-9, `run ${i} end ${k}`);
    }
  });
  // the field's run leaves at the panel's height out beyond the roof's 0.4 m overhang, then goes down
  const run = chemins[0].chemin;
  assert.deepEqual(run.slice(1, 3).map((p) => [Math.round(p[0] * 100) / 100, p[1]]), [[-6.61, 3.5], [-6.61, dc.y + dc.h + 0.25]]);
  // every run is made of vertical and horizontal legs only
  for (const { chemin } of chemins.slice(2)) {
    for (let i = 1; i < chemin.length; i++) {
      const d = V.sub(chemin[i], chemin[i - 1]);
      assert.ok(Math.abs(d[1]) < 1e-12 || Math.hypot(d[0], d[2]) < 1e-12, JSON.stringify(chemin));
    }
  }
  assert.equal(Q3.maillages(E, appareils, []).chemins.length, 4, 'no panels, no field run');
});

test('earth electrode: rods spaced max(2 L, 3) m on a line 1.5 m out, centred on the base, outside the building', () => {
  const cas = [
    // electrode, rods, spacing
    [{ type: 'piquets', n: 3, L: 2, R: 9.24, txt: '3 piquets de 2 m en ligne' }, 3, 4],
    [{ type: 'piquet', n: 1, R: 41.5 }, 1, 4],
    [{ type: 'piquets', n: 2, L: 1 }, 2, 3],
    [{ type: 'boucle', P: 42, R: 4.8 }, 1, 4],
  ];
  for (const [sol, n, ecart] of cas) {
    for (const place of ['mur', 'local', 'sol']) {
      const E = PLACES[place];
      const x = Q3.exterieur(E);
      const g = Q3.terre(P0, { terre: { sol } }, x.base, E.along, x.dir);
      assert.equal(g.piquets.length, n, `${sol.type} ${place}`);
      for (let i = 1; i < n; i++) proche(V.len(V.sub(g.piquets[i], g.piquets[i - 1])), ecart);
      const centre = g.piquets.reduce((s, p) => V.add(s, V.mul(p, 1 / n)), [0, 0, 0]);
      proche(centre[2], 1.5, 1e-9, 'centred on the base along the wall');
      const murExterieur = place === 'sol' ? -8.2 : place === 'mur' ? -6.02 : -6;
      proche(centre[0], murExterieur - 1.5, 1e-9, `${place}: 1.5 m out`);
      assert.ok(g.piquets.every((p) => p[0] < -6), 'outside the building');
      assert.equal(Boolean(g.boucle), sol.type.includes('boucle'));
    }
  }
  const x = Q3.exterieur(PLACES.mur);
  const g = Q3.terre(P0, R0, x.base, [0, 0, 1], x.dir);
  assert.equal(g.tip, 'Prise de terre : 3 piquets de 2 m en ligne (R ≈ 9,2 Ω) ; regards de visite');
  const boucle = Q3.terre(P0, { terre: { sol: { type: 'boucle+piquets', n: 2 } } }, x.base, [0, 0, 1], x.dir).boucle;
  assert.deepEqual(boucle.map((p) => [p[0], p[2]]), [[-6.4, -4.9], [6.4, -4.9], [6.4, 4.9], [-6.4, 4.9]]);
  for (const R of [{}, { terre: null }, { terre: { sol: null } }]) assert.equal(Q3.terre(P0, R, x.base, [0, 0, 1], x.dir), null);
});

test('the scene draws the equipment, and an earthing study that fails to draw leaves the rest in place', () => {
  G3.labelCanvas = (lignes) => ({ lignes });
  globalThis.TSCore = {
    appel: (nom) => (nom === 'TSScene.emplacements' ? PLACES.mur : nom === 'TSScene.obstacles' ? [] : null),
  };
  charger(path.join(__dirname, 'scene.js'));
  const viewer = () => ({ objs: [], clear() { this.objs = []; }, add(mb, info) { this.objs.push({ mb, info }); } });
  const P = { ...P0, champ: {}, equipements: { position: 'mur' } };
  const sortes = (R) => TSScene.construire(viewer(), P, { calepinage: { panneaux: [] }, ...R }).objs.map((o) => o.info.kind);
  const bon = sortes(R0);
  for (const sorte of ['batiment', 'equipement', 'cables-equipement', 'terre']) assert.ok(bon.includes(sorte), sorte);
  const casse = { sol: { get n() { throw new Error('étude incomplète'); } } };
  const sans = sortes({ ...R0, terre: casse });
  assert.ok(sans.includes('equipement') && !sans.includes('terre'), sans.join());
  const tip = TSScene.construire(viewer(), P, R0).objs.find((o) => o.info.kind === 'equipement' && o.info.etiquette);
  assert.deepEqual(tip.info.texture, { lignes: ['Cooli', 'SUN-3.6K-SG03LP1 hybride 48 V', '3\u202f600 W'] });
  const g = TSScene.geoTerre(P, R0);
  assert.deepEqual([g.o, g.d0, g.s], [[-7.52, 0, 1.5], [-1, 0, 0], 8]);
});
