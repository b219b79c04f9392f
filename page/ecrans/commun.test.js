'use strict';
/**
 * The screens' shared pieces: missing figures, prices of bill-of-materials lines, the replacement of a
 * shell's waiting block, guarded engine calls and the geometry of the SVG bars.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger, exempleR } = require('./essai-outils.js');

const { reponses } = charger();
const E = globalThis.TSEcrans;

test('fmt and pct show "—" for what is missing or not a number, French numbers otherwise', () => {
  const cas = [
    [[undefined], '—'], [[null], '—'], [['abc'], '—'], [[NaN], '—'], [[Infinity], '—'], [[''], '—'],
    [[0], '0'], [['12.5', 1], '12,5'], [[1500, 0, 'W'], '1\u202f500 W'], [[-2.25, 1, '%'], '-2,3 %'],
  ];
  for (const [args, attendu] of cas) assert.equal(E.fmt(...args), attendu, JSON.stringify(args));
  assert.equal(E.pct(0.8123), '81,2 %');
  assert.equal(E.pct(null), '—');
});

test('the bill of materials is priced line by line through the engine\'s price rule, and totalled', () => {
  const R = exempleR();
  const premiere = R.nomenclature[0];
  const P = { eco: { prix: { [premiere.nom]: 99 } } };
  assert.deepEqual(E.prixLigne(P, R, premiere), { prix: 99, source: 'saisi' });
  const c = E.chiffrer(P, R);
  assert.equal(c.lignes.length, R.nomenclature.length);
  assert.equal(c.lignes[0].total, 99 * premiere.q);
  assert.equal(c.total, c.lignes.reduce((t, l) => t + l.total, 0));
  assert.equal(E.chiffrer({}, {}).total, 0);
});

test('remplacerBloc swaps only the waiting block of that title, else adds before the end of the frame', () => {
  const vue = '<section><div class="bloc"><h2>Choix</h2><p>x</p></div><div class="bloc"><h2>Proposition</h2><p class="vide">…</p></div></section>';
  assert.equal(E.remplacerBloc(vue, 'Proposition', '<b>N</b>'),
    '<section><div class="bloc"><h2>Choix</h2><p>x</p></div><b>N</b></section>');
  assert.equal(E.remplacerBloc(vue, 'Autre', '<b>N</b>'), `${vue.slice(0, -10)}<b>N</b></section>`);
  assert.equal(E.remplacerBloc('<p>x</p>', 'Autre', '<b>N</b>'), '<p>x</p><b>N</b>');
});

test('appelSur gives null for a refused, unknown or throwing call and the answer otherwise', () => {
  reponses['Essai.ok'] = (a) => ({ a });
  reponses['Essai.refus'] = { erreur: 'non' };
  reponses['Essai.panne'] = () => { throw new Error('panne'); };
  assert.deepEqual(E.appelSur('Essai.ok', [3]), { a: 3 });
  assert.equal(E.appelSur('Essai.refus', []), null);
  assert.equal(E.appelSur('Essai.inconnu', []), null);
  assert.equal(E.appelSur('Essai.panne', []), null);
});

/** The rectangles of an SVG text: [y, height] pairs. */
const rectangles = (svg) => [...svg.matchAll(/<rect [^>]*y="([-\d.]+)" width="[\d.]+" height="([\d.]+)"/g)].map((m) => [Number(m[1]), Number(m[2])]);

test('bars are proportional to their values and negative ones hang below the zero line', () => {
  const svg = E.barres(['a', 'b', 'c', 'd'], [{ nom: 'v', valeurs: [100, 50, -50, 'x'] }], 'essai');
  const [a, b, c, d] = rectangles(svg);
  assert.ok(Math.abs(a[1] - 2 * b[1]) < 0.2, 'a twice b');
  assert.ok(Math.abs(c[1] - b[1]) < 0.2, '|−50| as tall as 50');
  const zero = a[0] + a[1];
  assert.ok(Math.abs(b[0] + b[1] - zero) < 0.2, 'positive bars stand on zero');
  assert.ok(Math.abs(c[0] - zero) < 0.2, 'negative bars start at zero');
  assert.equal(d[1], 0, 'a value that is not a number draws nothing');
  const e = E.echelle([0, 730]);
  assert.deepEqual(e, { haut: 800, bas: 0, pas: 200 });
});

test('chart labels and titles are escaped', () => {
  const svg = E.barres(['<b>'], [{ nom: '"x"', valeurs: [1] }, { nom: '<i>', valeurs: [2] }], '<titre>');
  assert.ok(!/<b>|<i>|<titre>/.test(svg), svg);
  assert.match(svg, /&lt;b&gt;/);
  const courbe = E.courbes(['<h>'], [{ nom: '<s>', valeurs: [1] }], 't');
  assert.ok(!/<h>|<s>/.test(courbe));
});
