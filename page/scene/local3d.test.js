'use strict';
/**
 * The technical room's page-side logic, run in Node: what moves together when dragged, the particles' places
 * along a route (spacing, speed, sense, wrap), the cables that carry the core's flows of the typical day, each
 * running from the source side of its kind, on the example's real room, the members of the results the room
 * is made from, and the points along a route.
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
const { etatEssai, coeurNatif } = require('../shell/contrat-essai.js');

globalThis.TSCore = coeurNatif;
const L3 = globalThis.TSCab3D;

const proche = (a, b, eps = 1e-9) => Math.abs(a - b) <= eps;

test('what moves together: the battery bank as one, every other device alone', () => {
  assert.equal(L3.groupe({ id: 'bat2.3', type: 'batterie' }), 'bats');
  assert.equal(L3.groupe({ id: 'ond', type: 'onduleur' }), 'ond');
  assert.equal(L3.groupe(null), null);
});

test('particles stand one spacing apart and move at their speed, from either end, never off the route', () => {
  assert.deepEqual(L3.abscisses(0, 0.38, 0), []);
  const a = L3.abscisses(1, 0.38, 0);
  assert.equal(a.length, 6); // 0, 0.18 … 0.90
  for (let i = 1; i < a.length; i++) assert.ok(proche(a[i] - a[i - 1], 0.18, 1e-12));
  const apres = L3.abscisses(1, 0.38, 0.25); // moved 0.095 m
  assert.ok(proche(apres[0], 0.095, 1e-12), String(apres[0]));
  const loin = L3.abscisses(1, 0.38, 100); // wraps around the spacing
  assert.ok(loin.every((s) => s >= 0 && s < 1) && loin[0] < 0.18);
  const inverse = L3.abscisses(1, 0.38, 0.25, -1);
  assert.deepEqual(inverse.map((s) => Math.round(s * 1e9)), apres.map((s) => Math.round((1 - s) * 1e9)));
  assert.equal(L3.abscisses(0.5, 0.2, 0, 1, 0.1).length, 5);
  assert.deepEqual(L3.abscisses(1, 0.2, 0, 1, 0), [], 'no spacing: no particle rather than an endless loop');
});

/** The room of the example as the core models it, its routes in the drawing's terms, and the flows at an hour. */
function exemple(heure) {
  const { P, R } = etatEssai('exemple');
  const Mo = L3.modele(P, R);
  const routes = L3.chemins(Mo).map((c) => L3.route(c, Mo));
  return { Mo, routes, F: L3.flux(P, R, heure) };
}

/** Where each stream of a route starts: the terminal at the end its particles leave from. */
function depart(route, c) {
  return c.sens > 0 ? route.a : route.b;
}

test("the example's cables carry the core's flows from the source side: roof to inverter, inverter to house, battery both ways", () => {
  const midi = exemple(12);
  assert.ok(midi.Mo.local && midi.routes.length === midi.Mo.liens.length, 'one route per proposed connection');
  assert.ok(midi.F.pv > 20 && midi.F.net > 30, `the example charges its battery at noon: ${JSON.stringify(midi.F)}`);
  const c = L3.courants(midi.routes, midi.F);
  const par = (a, b) => midi.routes.findIndex((r) => (r.a === a && r.b === b) || (r.a === b && r.b === a));
  const cas = [
    // [terminal, terminal, terminal the current leaves from at noon, its colour]
    ['trav:C1+', 'cdc:E1+', 'trav:C1+', '#ffd400'],
    ['cdc:S1-', 'ond:PV1-', 'cdc:S1-', '#ffd400'],
    ['cbat:OND+', 'ond:BAT+', 'ond:BAT+', '#3ddc84'],
    ['ond:ACOUTL', 'cac:EL', 'ond:ACOUTL', '#5ab0ff'],
    ['cac:DN', 'maison:N', 'cac:DN', '#5ab0ff'],
  ];
  for (const [a, b, source, couleur] of cas) {
    const i = par(a, b);
    assert.ok(i >= 0, `${a} – ${b} proposed`);
    assert.ok(c[i], `${a} – ${b} carries current`);
    assert.equal(depart(midi.routes[i], c[i]), source, `${a} – ${b}`);
    assert.equal(c[i].couleur, couleur, `${a} – ${b}`);
  }
  midi.routes.forEach((r, i) => {
    if (r.dom === 'pe') assert.equal(c[i], null, `no current on the earth cable ${r.a} – ${r.b}`);
    if (r.dom === 'pv') assert.ok(c[i] && c[i].P === midi.F.pv, `${r.a} – ${r.b}`);
  });

  const nuit = exemple(21);
  assert.ok(nuit.F.pv < 20 && nuit.F.net < -30, `the battery supplies the house at night: ${JSON.stringify(nuit.F)}`);
  const cn = L3.courants(nuit.routes, nuit.F);
  nuit.routes.forEach((r, i) => {
    if (r.dom === 'pv') assert.equal(cn[i], null, 'no sun, no PV current');
  });
  const i = nuit.routes.findIndex((r) => r.a === 'cbat:OND+' && r.b === 'ond:BAT+');
  assert.equal(depart(nuit.routes[i], cn[i]), 'cbat:OND+', 'discharging: from the battery box to the inverter');
  assert.equal(cn[i].couleur, '#ff8a3d');
});

test('the room is made from a few members of the results: the same model from them as from all of them', () => {
  // grid-tied, hybrid with generator and transfer switch, off-grid with a controller, DC bus, AC coupling, four inverters
  for (const nom of ['exemple', 'reseau-residentiel', 'hybride-groupe', 'autonome', 'bus-dc', 'couplage-ac', 'quatre-hybrides']) {
    const { P, R } = etatEssai(nom);
    const tout = coeurNatif.appel('TSCab3D.modele', [P, R]);
    assert.ok(!tout.erreur, nom);
    assert.deepEqual(L3.modele(P, R), tout, nom);
  }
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
