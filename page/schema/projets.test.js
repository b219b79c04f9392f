'use strict';
/**
 * The single-line sheet of varied projects, with the results the engine computed for them in the build:
 * every device drawn once, Q0 and the grid side rated for the plant, country voltages, links of the
 * supervision, the battery line clear of breakers, and texts that fit as the bundled font draws them.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const { DOMParser } = require('@xmldom/xmldom');
const { chargerScripts } = require('../shell/charger-essai.js');
const { etatEssai } = require('../shell/contrat-essai.js');
const { polices, rendre } = require('./apercu.js');

chargerScripts('format.js', '../schema/police.js', '../schema/police-largeurs.js', '../schema/feuille.js', '../schema/dxf.js', '../schema/symboles.js',
  '../schema/modele.js', '../schema/dessin.js', '../schema/habillage.js', '../schema/uni.js', '../schema/illustre.js');
const { TSUni, TSUniModele, TSFeuille, TSIllustre } = globalThis;
const OPTIONS = { date: '2026-12-15' };
const PROJETS = ['sept-onduleurs', 'quatre-hybrides', 'couplage-ac', 'bus-dc'];

function feuille(nom, modifier) {
  const { P, R } = etatEssai(nom);
  if (modifier) modifier(P);
  const r = TSUni.generer(P, R, OPTIONS);
  assert.equal(r.ok, true, `${nom} : ${r.manquants}`);
  return { P, R, r, doc: new DOMParser().parseFromString(r.svg, 'image/svg+xml') };
}

const textes = (doc) => Array.from(doc.getElementsByTagName('text'), (t) => t.textContent);

/** How many times each device of a kind is named by the drawing ("OND1…OND7" names seven, once each); the cable table aside. */
function couverture(doc, genre) {
  const fois = new Map();
  const motif = new RegExp(`(?<![A-Za-z])${genre}(\\d+)(?:…(?:${genre})?(\\d+))?(?![\\d ]*[A-Za-z]?→)`, 'g');
  for (const t of textes(doc).filter((x) => !x.includes('→'))) {
    for (const m of t.matchAll(motif)) {
      for (let i = Number(m[1]); i <= Number(m[2] || m[1]); i++) if (i > 0) fois.set(i, (fois.get(i) || 0) + 1); // Q0 apart
    }
  }
  return fois;
}

const unParUn = (n) => new Map(Array.from({ length: n }, (_, i) => [i + 1, 1]));
const rects = (doc, w, h) => Array.from(doc.getElementsByTagName('rect')).filter((e) => e.getAttribute('width') === String(w) && e.getAttribute('height') === String(h));

test('each device of the project is drawn once: inverters, fields, trackers, storage, their breakers', () => {
  for (const nom of PROJETS) {
    const { P, R, r, doc } = feuille(nom);
    const nOnd = Number(R.cables.nOnd);
    const champs = R.chaines.plan.parOnd.filter((n) => n > 0).length;
    const busdc = r.modele.a === 'busdc';
    const nReg = busdc ? Math.max(1, Number(P.materiel.nReg)) : 0;
    const nEss = r.modele.a === 'ac' ? Number(R.cables.ess.n) : 0;
    assert.deepEqual(couverture(doc, 'OND'), unParUn(nOnd), `${nom} : onduleurs`);
    assert.deepEqual(couverture(doc, 'ESS'), unParUn(nEss), `${nom} : armoires`);
    assert.deepEqual(couverture(doc, 'MPPT'), unParUn(nReg), `${nom} : régulateurs`);
    assert.deepEqual(couverture(doc, 'Q'), unParUn(nOnd + nEss), `${nom} : disjoncteurs`);
    if (!busdc) assert.deepEqual(couverture(doc, 'PV'), unParUn(champs), `${nom} : champs PV`);
    // symbols: one converter square per drawn inverter or tracker column, one PV generator per drawn field
    const colonnes = new Set(r.feuille.items.filter((i) => i.t === 'rect' && i.w === 15 && i.h === 15).map((i) => i.x)).size;
    const generateurs = rects(doc, 17, 12).length;
    const groupe = textes(doc).some((t) => /^(OND|MPPT)1…/.test(t));
    if (!groupe) assert.equal(colonnes, (busdc ? nReg : 0) + (busdc ? Math.min(nOnd, 3) : nOnd), `${nom} : convertisseurs`);
    else assert.ok(generateurs <= 1 || busdc, `${nom} : une colonne groupée`);
    assert.equal(generateurs, groupe && !busdc ? Math.min(1, champs) : busdc ? nReg : champs, `${nom} : générateurs PV`);
    assert.equal(textes(doc).filter((t) => /^BAT1$/.test(t)).length, r.modele.bat ? 1 : 0, `${nom} : batterie`);
  }
});

test('four hybrid inverters on two strings: two fields, two inverters without one', () => {
  const { r, doc } = feuille('quatre-hybrides');
  assert.equal(r.modele.pv.filter((c) => c.chaines > 0).length, 2);
  const t = textes(doc);
  assert.ok(t.includes('Sans champ PV') || t.some((x) => x.startsWith('PV1…PV2')), 'the inverters beyond the strings have no field');
});

/** Capacity in A of a cable text "Cu 4×120 + PE 70" or "Cu 2×(4×150 + PE 95)" by the sheet's table (× 0.85). */
function capacite(texte) {
  const m = /Cu (?:(\d+)×\()?\d×([\d,]+)/.exec(texte);
  const S = Number(m[2].replace(',', '.'));
  return TSUniModele.sectionPour(0) && [19, 26, 35, 45, 62, 83, 110, 135, 165, 210, 255, 295, 335, 380, 445, 510][TSUniModele.SECTIONS.indexOf(S)] * Number(m[1] || 1) * 0.85;
}

test('Q0, the busbar and the grid cable are rated for the larger of the plant output and the site load', () => {
  for (const nom of ['couplage-ac', 'sept-onduleurs']) {
    const { R, r, doc } = feuille(nom);
    const m = r.modele;
    const U = m.tri ? m.reseau.tri * Math.sqrt(3) : m.reseau.mono;
    const plante = Math.max(Number(R.cables.ac.Itot), m.ond.reduce((s, o) => s + (o.kw * 1000) / U, 0));
    const site = (1.25 * Number(R.B.Psimult)) / U;
    const q0 = Number(/^Q0 – Général [24]P (\d+) A/.exec(textes(doc).find((t) => t.startsWith('Q0 – ')))[1]);
    assert.ok(q0 >= 1.1 * Math.max(plante, site), `${nom} : Q0 ${q0} A pour ${Math.round(plante)} A`);
    assert.ok(m.bus.cal >= q0, `${nom} : jeu de barres ${m.bus.cal} A`);
    const grille = m.cables.filter((c) => /Réseau|→ Q0/.test(c.de));
    assert.ok(grille.length > 0);
    for (const c of grille) assert.ok(capacite(c.cable) >= q0, `${nom} : ${c.de} ${c.cable} pour Q0 ${q0} A`);
  }
});

test("the grid voltages are the project's country's", () => {
  const { doc } = feuille('sept-onduleurs', (P) => { P.reseauBT = { mono: 220, tri: 380 }; });
  const t = textes(doc).join('\n');
  assert.match(t, /jeu de barres 380 V 3P\+N/);
  assert.ok(!t.includes('400 V'));
  const pays = feuille('bus-dc', (P) => { P.pays = { tension: 120, frequence: 60 }; });
  assert.match(textes(pays.doc).join('\n'), /jeu de barres 120 V 1P\+N/);
});

/** Does a polyline of a kind end on the rectangle's outline? */
function relie(f, kind, r) {
  const sur = ([x, y]) => x >= r.x - 0.01 && x <= r.x + r.w + 0.01 && y >= r.y - 0.01 && y <= r.y + r.h + 0.01
    && (Math.abs(x - r.x) < 0.01 || Math.abs(x - r.x - r.w) < 0.01 || Math.abs(y - r.y) < 0.01 || Math.abs(y - r.y - r.h) < 0.01);
  return f.items.some((i) => i.t === 'ligne' && i.kind === kind && (sur(i.pts[0]) || sur(i.pts[i.pts.length - 1])));
}

test('storage cabinets and the meter are linked to the supervision; the board departures are drawn', () => {
  const { r, doc } = feuille('couplage-ac');
  const armoires = r.feuille.items.filter((i) => i.t === 'rect' && i.kind === 'GRIS');
  assert.ok(armoires.length > 0);
  for (const a of armoires) assert.ok(relie(r.feuille, 'COM', a), 'armoire reliée');
  const wh = r.feuille.items.find((i) => i.t === 'texte' && i.texte === 'Wh');
  const compteur = r.feuille.items.find((i) => i.t === 'rect' && Math.abs(i.x + 4 - wh.x) < 0.01 && i.w === 8);
  assert.ok(relie(r.feuille, 'COM', compteur), 'compteur relié');
  assert.ok(textes(doc).includes('Ethernet / fibre'));
  const departs = r.modele.departs.map((d) => d.d);
  for (const d of departs) assert.ok(textes(doc).includes(d), d);
  assert.ok(r.modele.departs.some((d) => /Charges/.test(d.nom)), 'departures per load class');
});

/** Do two segments cross in both their interiors? */
function croisent([a, b], [c, d]) {
  const o = (p, q, s) => Math.sign((q[0] - p[0]) * (s[1] - p[1]) - (q[1] - p[1]) * (s[0] - p[0]));
  return o(a, b, c) * o(a, b, d) < 0 && o(c, d, a) * o(c, d, b) < 0;
}

test('DC lines cross no symbol stroke (the battery line of hybrid inverters passes under their breakers on plain wire)', () => {
  for (const nom of PROJETS) {
    const { r } = feuille(nom);
    const segments = (k) => r.feuille.items.filter((i) => i.t === 'ligne' && k.includes(i.kind)).flatMap((i) => i.pts.slice(1).map((p, j) => [i.pts[j], p]));
    const traits = segments(['FIN']);
    for (const s of segments(['DC', 'BUSDC', 'COM', 'SEC'])) {
      const t = traits.find((x) => croisent(s, x));
      assert.equal(t, undefined, `${nom} : ${JSON.stringify(s)} croise ${JSON.stringify(t)}`);
    }
  }
});

test('the illustrated diagram: texts inside their boxes, PE drops on the earth line, AC-coupling drawing', () => {
  for (const nom of PROJETS) {
    const { P, R } = etatEssai(nom);
    const doc = new DOMParser().parseFromString(TSIllustre.svg(P, R), 'image/svg+xml');
    const boites = Array.from(doc.getElementsByTagName('rect')).filter((e) => e.getAttribute('rx') === '5')
      .map((e) => ['x', 'y', 'width', 'height'].map((a) => Number(e.getAttribute(a))));
    for (const t of Array.from(doc.getElementsByTagName('text'))) {
      const x = Number(t.getAttribute('x'));
      const y = Number(t.getAttribute('y'));
      const b = boites.find(([bx, by, bw, bh]) => x > bx && x < bx + bw && y > by && y < by + bh);
      const w = TSFeuille.largeur(t.textContent, Number(t.getAttribute('font-size')), t.getAttribute('font-weight') === 'bold');
      const ancre = t.getAttribute('text-anchor');
      const x0 = ancre === 'middle' ? x - w / 2 : ancre === 'end' ? x - w : x;
      if (b) assert.ok(x0 >= b[0] + 2 && x0 + w <= b[0] + b[2] - 2, `${nom} : « ${t.textContent} » (${w.toFixed(1)} px) dans ${b[2]} px`);
      else assert.ok(x0 >= 0 && x0 + w <= 1000, `${nom} : « ${t.textContent} » dans la page`);
    }
    const pe = Array.from(doc.getElementsByTagName('line')).filter((l) => l.getAttribute('stroke') === '#1a8f4c' && l.getAttribute('stroke-dasharray'));
    const ligne = pe.find((l) => l.getAttribute('y1') === '440' && l.getAttribute('y2') === '440');
    assert.equal(ligne.getAttribute('x1'), '110', `${nom} : la ligne PE part de la barrette de terre`);
    const descentes = pe.filter((l) => l.getAttribute('x1') === l.getAttribute('x2') && l.getAttribute('y2') === '440');
    assert.ok(descentes.length >= 3, `${nom} : masses reliées`);
    for (const d of descentes) assert.ok(Number(d.getAttribute('x1')) > 110, `${nom} : descente hors de la barrette de terre`);
  }
  const { P, R } = etatEssai('couplage-ac');
  const t = TSIllustre.svg(P, R);
  for (const x of ['Boîtes de jonction DC', '9 × onduleur PV réseau', '6 × armoire de stockage', 'Jeu de barres TGBT', 'Disjoncteur général', 'Supervision']) {
    assert.ok(t.includes(x), x);
  }
});

test('as chromium draws them in the bundled font, no text is wider than measured, so the overlap check holds', async () => {
  const { lancerChromium } = require('../../tests/outils/navigateur.js');
  globalThis.TS_POLICES = polices();
  const navigateur = await lancerChromium();
  try {
    for (const nom of PROJETS) {
      const { r } = feuille(nom);
      assert.deepEqual(r.conflits, [], `${nom} : contrôle`);
      const [rendu] = await rendre(navigateur, [TSUni.svg(r.feuille, { px: 2, police: true })]);
      for (const [t, taille, gras, l, charge] of rendu.textes) {
        assert.ok(charge, 'the bundled font is the one in use');
        assert.ok(l <= TSFeuille.largeur(t, taille, gras) + 0.05, `${nom} : « ${t} » ${l} mm > ${TSFeuille.largeur(t, taille, gras)} mm`);
      }
      // texts of the cable table inside their cells
      const cellules = r.feuille.items.filter((i) => i.t === 'rect' && i.kind === 'CADRE' && Math.abs(i.h - 4.4) < 1e-9);
      const separations = r.feuille.items.filter((i) => i.t === 'ligne' && i.kind === 'CADRE' && i.pts.length === 2 && i.pts[0][0] === i.pts[1][0]).map((i) => i.pts[0][0]);
      for (const c of cellules) {
        const bords = [c.x, ...separations.filter((x) => x > c.x && x < c.x + c.w), c.x + c.w];
        for (const i of r.feuille.items.filter((x) => x.t === 'texte' && x.y > c.y && x.y < c.y + c.h && x.x >= c.x && x.x < c.x + c.w)) {
          const fin = bords.find((b) => b > i.x);
          assert.ok(i.x + TSFeuille.largeur(i.texte, i.taille, i.gras) <= fin, `${nom} : « ${i.texte} » dans sa cellule`);
        }
      }
    }
  } finally {
    delete globalThis.TS_POLICES;
    await navigateur.close();
  }
});
