'use strict';
/**
 * The technical room's page-side logic, run in Node: a dragged device's displacement clamped to the room's
 * limits and kept to the centimetre, the particles' places along a route (spacing, speed, sense, wrap), the
 * choice of the cables that carry current with their colour, sense and power, and the points along a route.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const charger = (fichier) => vm.runInThisContext(fs.readFileSync(fichier, 'utf8'), { filename: fichier });
for (const nom of ['math.js', 'maillage.js']) charger(path.join(__dirname, '..', 'g3', nom));
charger(path.join(__dirname, '..', 'shell', 'format.js'));
charger(path.join(__dirname, 'local3d.js'));
const L3 = globalThis.TSCab3D;

const proche = (a, b, eps = 1e-9) => Math.abs(a - b) <= eps;

test('a drag is added to the displacement, clamped to the room limits and kept to the centimetre', () => {
  const cas = [
    // [previous displacement, drag, stored]
    [undefined, [10, 0, 0], [6, 0, 0]],
    [[5.5, 0, 0], [0.8, 0, 0], [6, 0, 0]],
    [[0, 0, 0], [-7, -3, -2], [-4, -0.9, -0.5]],
    [[0, 2, 3], [0, 1, 2], [0, 2.5, 4]],
    [[0.1, 0.2, 0.3], [0.123, -0.456, 0.0049], [0.22, -0.26, 0.3]],
    [['x', null, NaN], [0.5, 0.25, 0], [0.5, 0.25, 0]],
  ];
  for (const [ancien, delta, attendu] of cas) assert.deepEqual(L3.ajouterDeplacement(ancien, delta), attendu, JSON.stringify([ancien, delta]));
  assert.equal(L3.groupe({ id: 'bat3', type: 'batterie' }), 'bats', 'the battery bank moves as one');
  assert.equal(L3.groupe({ id: 'ond', type: 'onduleur' }), 'ond');
});

test('particles stand 18 cm apart and move at the speed of their power, from either end', () => {
  assert.deepEqual(L3.abscisses(0, 1000, 0), []);
  const a = L3.abscisses(1, 3000, 0);
  assert.equal(a.length, 6); // 0, 0.18 … 0.90
  for (let i = 1; i < a.length; i++) assert.ok(proche(a[i] - a[i - 1], 0.18, 1e-12));
  // speed 0.08 + min(0.5, P ÷ 6000) × 0.6: 0.38 m/s from 3 kW up, 0.08 m/s at 0 W
  assert.ok(proche(L3.vitesse(3000), 0.38) && proche(L3.vitesse(9000), 0.38) && proche(L3.vitesse(0), 0.08) && proche(L3.vitesse(-600), 0.14));
  const apres = L3.abscisses(1, 3000, 0.25); // moved 0.095 m
  assert.ok(proche(apres[0], 0.095, 1e-12), String(apres[0]));
  const loin = L3.abscisses(1, 3000, 100); // wraps around the spacing, never leaves the route
  assert.ok(loin.every((s) => s >= 0 && s < 1) && loin[0] < 0.18);
  const inverse = L3.abscisses(1, 3000, 0.25, -1);
  assert.deepEqual(inverse.map((s) => Math.round(s * 1e9)), apres.map((s) => Math.round((1 - s) * 1e9)));
});

test('which cables carry current, in which colour, sense and power', () => {
  const routes = [
    { dom: 'pv', amont: true }, { dom: 'bat', amont: true }, { dom: 'ac', amont: true }, { dom: 'pe', amont: true },
    { dom: 'ac', amont: true, entree: true }, { dom: 'pv', amont: false },
  ];
  const jour = L3.courants(routes, { pv: 2400, conso: 800, net: 1500, reseau: 0 });
  assert.deepEqual(jour[0], { couleur: '#ffd400', P: 2400, sens: 1 });
  assert.deepEqual(jour[1], { couleur: '#3ddc84', P: 1500, sens: -1 }, 'charging: towards the batteries');
  assert.deepEqual(jour[2], { couleur: '#5ab0ff', P: 800, sens: 1 });
  assert.equal(jour[3], null, 'never on earth cables');
  assert.equal(jour[4], null, 'no grid supply');
  assert.deepEqual(jour[5], { couleur: '#ffd400', P: 2400, sens: -1 }, 'a route drawn from the inverter end runs backwards');
  const nuit = L3.courants(routes, { pv: 0, conso: 500, net: -520, reseau: 20 });
  assert.equal(nuit[0], null, 'below 20 W: nothing');
  assert.deepEqual(nuit[1], { couleur: '#ff8a3d', P: 520, sens: 1 }, 'discharging: from the batteries');
  assert.equal(nuit[4], null, '20 W of grid is not more than 20 W');
  assert.deepEqual(L3.courants(routes, { reseau: 21 })[4], { couleur: '#5ab0ff', P: 21, sens: 1 });
  assert.deepEqual(L3.courants(routes, null), [null, null, null, null, null, null]);
});

test('points along a route: length, interpolation, ends held', () => {
  const route = [[0, 0, 0], [1, 0, 0], [1, 2, 0]];
  assert.equal(L3.longueur(route), 3);
  assert.deepEqual(L3.pointA(route, 0.5), [0.5, 0, 0]);
  assert.deepEqual(L3.pointA(route, 2), [1, 1, 0]);
  assert.deepEqual(L3.pointA(route, 7), [1, 2, 0]);
  assert.deepEqual(L3.pointA(route, -1), [0, 0, 0]);
  assert.deepEqual(L3.pointA([[4, 5, 6]], 1), [4, 5, 6]);
});
