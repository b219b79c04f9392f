'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { DOMParser } = require('@xmldom/xmldom');
const { chargerScripts } = require('../shell/charger-essai.js');
const { etatEssai } = require('../shell/contrat-essai.js');

chargerScripts('format.js', '../schema/police.js', '../schema/police-largeurs.js', '../schema/feuille.js', '../schema/dxf.js', '../schema/symboles.js', '../schema/modele.js',
  '../schema/dessin.js', '../schema/habillage.js', '../schema/uni.js');
const { TSUni, TSFeuille, TSUniModele, TDxf } = globalThis;
const OPTIONS = { date: '2026-12-15' };

/** The SVG parsed by an XML parser (throws on any malformed markup) and the texts it shows. */
function lireSvg(svg) {
  const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
  const textes = Array.from(doc.getElementsByTagName('text'), (t) => t.textContent);
  return { doc, textes, tout: textes.join('\n') };
}

test('texts are measured with the advances of the bundled font files, regular and bold', () => {
  const { lirePolice, DOSSIER_POLICES, FICHIERS } = require('../../tools/police.js');
  const fs = require('node:fs');
  const path = require('node:path');
  const police = (f) => lirePolice(fs.readFileSync(path.join(DOSSIER_POLICES, f)));
  const regulier = police(FICHIERS.regulier);
  const gras = police(FICHIERS.gras);
  const em = (p, t) => [...t].reduce((s, c) => s + p.avance(c.codePointAt(0)), 0) / p.unites;
  // Capitals and small letters of unequal widths, the symbols the sheet writes, accents.
  for (const t of ['OND1…OND7', 'Général 4P 630 A Ir réglable', 'Cu 4×185 + PE 95', 'ΔU ≤ 3 % – R ≤ 10 Ω', 'wWmMiIl', 'Barrette °C ² → —']) {
    assert.ok(Math.abs(TSFeuille.largeur(t, 2.5) - 2.5 * em(regulier, t)) < 1e-9, t);
    assert.ok(Math.abs(TSFeuille.largeur(t, 2.5, true) - 2.5 * em(gras, t)) < 1e-9, `${t} (gras)`);
  }
  assert.ok(em(gras, 'bonjour') > em(regulier, 'bonjour'), 'the bold face is wider');
  assert.equal(TSFeuille.largeur('漢', 2), 2, 'a character outside the font counts one em');
});

test('project code of the drawing number', () => {
  const cas = [
    [{ nom: 'Villa Limete – système hybride' }, 'VLH'],
    [{ nom: 'Projet de la Clinique Saint Joseph 2' }, 'CSJ'],
    [{ nom: 'Hôpital Kintambo' }, 'HPK'],
    [{ nom: 'Gombe' }, 'GMB'],
    [{ nom: '' }, 'PRJ'],
    [{ nom: 'x', uni: { code: 'ab-12/cd9z' } }, 'AB12CD'],
    [{ nom: 'x', uni: { code: '--' } }, 'PRJ'],
  ];
  for (const [P, code] of cas) assert.equal(TSUniModele.codeProjet(P), code, P.nom);
  assert.equal(TSUniModele.plan({ nom: 'Gombe', site: { ville: 'Site 14 Matadi' } }), 'VDR-GMB-S14-UNI-01');
  assert.equal(TSUniModele.plan({ nom: 'Gombe', uni: { site: '../3' } }), 'VDR-GMB-S3-UNI-01', 'the site number keeps letters and digits only');
});

test('conductor rules: PE section, section for a current, cable text', () => {
  for (const [S, pe] of [[10, 10], [16, 16], [25, 16], [35, 16], [50, 25], [95, 50], [240, 120]]) assert.equal(TSUniModele.sPE(S), pe, `PE de ${S}`);
  const cas = [[20, { S: 2.5, n: 1 }], [93.5, { S: 25, n: 1 }], [100, { S: 35, n: 1 }], [323, { S: 185, n: 1 }], [324, { S: 70, n: 2 }], [5000, { S: 185, n: 6 }]];
  for (const [I, attendu] of cas) assert.deepEqual(TSUniModele.sectionPour(I), attendu, `${I} A`);
  assert.equal(TSUniModele.texteCable(2.5, 1, false), 'Cu 2×2,5 + PE 2,5');
  assert.equal(TSUniModele.texteCable(95, 2, true), 'Cu 2×(4×95 + PE 50)');
});

test('architecture from the equipment', () => {
  const base = { systeme: 'hybride', materiel: {} };
  const cas = [
    ['hybrid inverter with battery', base, { ond: { kind: 'hybride', mppt: [1, 2] }, bat: { u: 48 } }, 'hybride', 0],
    ['grid inverter alone', base, { ond: { kind: 'reseau', mppt: [1, 2] } }, 'reseau', 0],
    ['grid inverter and cabinet with PCS', base, { ond: { kind: 'reseau', mppt: [1] }, bat: { pcs: { pac: 1 } } }, 'ac', 0],
    ['grid inverter and battery without PCS', base, { ond: { kind: 'reseau', mppt: [1] }, bat: { u: 48 } }, 'ac', 1],
    ['inverter-charger and regulator', base, { ond: { kind: 'chargeur' }, reg: { ich: 60 }, bat: {} }, 'busdc', 0],
    ['inverter-charger without regulator', base, { ond: { kind: 'chargeur' }, bat: {} }, 'hybride', 0],
    ['pumping', { systeme: 'pompage' }, { ond: { kind: 'pompe' } }, 'simple', 0],
    ['two ecosystems on AC coupling', base, { ond: { fab: 'Huawei', kind: 'reseau', mppt: [1] }, bat: { fab: 'Victron Energy', pcs: { pac: 1 } } }, 'ac', 1],
  ];
  for (const [nom, P, R, a, nErreurs] of cas) {
    const r = TSUni.architecture(P, R);
    assert.equal(r.a, a, nom);
    assert.equal(r.erreurs.length, nErreurs, nom);
  }
  const r = TSUni.architecture(base, { ond: { kind: 'reseau', mppt: [1] }, bat: { u: 48 } });
  assert.deepEqual(r.erreurs[0], ['Batteries sans convertisseur (PCS) avec un onduleur réseau', 'Choisir une armoire de stockage avec PCS (ex. LUNA2000) ou un onduleur hybride']);
});

test('missing data stop the drawing and are listed, escaped, in the block', () => {
  const vide = TSUni.generer({ nom: 'Vide', systeme: 'hybride' }, {}, OPTIONS);
  assert.equal(vide.ok, false);
  assert.deepEqual(vide.manquants, [
    'Onduleur : aucun modèle choisi (onglet Matériel).',
    'Champ PV : nombre de panneaux et de chaînes non calculé (onglet Matériel).',
    'Panneau : aucun modèle choisi (onglet Matériel).',
    'Câbles AC : non calculés (onglet Câblage et schémas).',
  ]);
  const sansBatterie = TSUni.generer({ nom: 'H', systeme: 'hybride' }, { ond: { kind: 'hybride', mppt: [1] } }, OPTIONS);
  assert.equal(sansBatterie.manquants.at(-1), 'Batteries : aucun modèle choisi (onglet Matériel).');
  const force = TSUni.generer({ nom: 'H', systeme: 'hybride' }, {}, { ...OPTIONS, forcer: true });
  assert.equal(force.ok, true, 'forced, the sheet is drawn with what is known');
  const html = TSUni.manquantsHtml(['<b>x</b> & co']);
  assert.match(html, /Schéma unifilaire : données à compléter avant la génération/);
  assert.match(html, /&lt;b&gt;x&lt;\/b&gt; &amp; co/);
  const pompe = TSUni.generer({ nom: 'P', systeme: 'pompage' }, {}, OPTIONS);
  assert.equal(pompe.manquants[0], 'Schéma 2D non prévu pour le pompage et le lampadaire : utilisez la présentation « illustré ».');
});

test('each architecture draws a sheet whose SVG is well-formed XML and shows its equipment, with no overlapping text', () => {
  const cas = [
    ['hybride-groupe', 'A3', ['PV1 – ', 'PV2 – ', 'Parafoudre DC T2', 'Sect. DC', 'OND1', 'OND2', 'Q1 – 4P 63 A courbe C', 'BAT1',
      'S1 – Réseau SNEL', 'S2 – GE1', 'ATS1 – 4P 40 A', 'Q0 – Général 4P 80 A', 'Parafoudre AC', 'KMD – contacteur de délestage',
      'Circuits délestés (non secourus)', 'Contact sec démarrage GE', 'MET', 'TABLEAU DES CÂBLES – U1000 R2V / H1Z2Z2-K', 'VDR-CAH-S1-UNI-01']],
    ['reseau-residentiel', 'A3', ['PV1 – ', 'OND1', 'S1 – Réseau SNEL']],
    ['sept-onduleurs', null, ['OND1', 'S1 – Réseau SNEL', 'Compteur intelligent DTSU666-H + TC', 'SmartLogger3000', 'FusionSolar']],
    ['bus-dc', null, ['MPPT1', 'Bus DC 51,2 V', 'OND1', 'BAT1', 'Cerbo GX', 'VRM']],
  ];
  for (const [nom, format, textes] of cas) {
    const { P, R } = etatEssai(nom);
    const r = TSUni.generer(P, R, OPTIONS);
    assert.equal(r.ok, true, nom);
    assert.deepEqual(r.conflits, [], nom);
    if (format) assert.equal(r.format, format, nom);
    const { doc, tout } = lireSvg(r.svg);
    assert.equal(doc.documentElement.getAttribute('width'), `${r.feuille.Wr}mm`);
    for (const t of textes) assert.ok(tout.includes(t), `${nom} : « ${t} » absent`);
  }
});

test('a departure of about 300 A takes the standard 315 A breaker of the one rating list, never 320 A', () => {
  const { P, R } = etatEssai('sept-onduleurs');
  P.materiel.nOnd = 20;  // a main breaker above 315 A, so the departure is not capped by it
  P.besoins = [{ nom: 'Atelier', w: 166000, qte: 1, h: 8, prio: true }];  // 166 kW ÷ 0,8 ÷ (√3 × 400 V) = 299,5 A
  const m = TSUniModele.modele(P, R);
  assert.ok(m.q0.cal > 315);
  assert.deepEqual(m.departs.map((d) => d.txt), ['4P 315 A']);
});

test('the same project gives the same SVG and DXF twice', () => {
  const { P, R } = etatEssai('hybride-groupe');
  const a = TSUni.generer(P, R, OPTIONS);
  const { P: P2, R: R2 } = etatEssai('hybride-groupe');
  const b = TSUni.generer(P2, R2, OPTIONS);
  assert.equal(a.svg, b.svg);
  assert.equal(TSUni.dxf(a.feuille), TSUni.dxf(b.feuille));
});

test('names typed by the user enter the SVG as text only', () => {
  const { P, R } = etatEssai('hybride-groupe');
  P.nom = '<b>x</b>';
  P.adresse = '"><script>alert(1)</script>';
  const ond = R.ond.unite || R.ond;
  ond.mod = 'X&Y <i>';
  const r = TSUni.generer(P, R, { ...OPTIONS, ent: { nom: '<img src=x onerror=1>', logo: 'javascript:alert(1)' } });
  const { doc, tout } = lireSvg(r.svg);
  assert.equal(doc.getElementsByTagName('b').length, 0);
  assert.equal(doc.getElementsByTagName('script').length, 0);
  assert.equal(doc.getElementsByTagName('image').length, 0, 'a logo that is not a picture data URL is not drawn');
  assert.ok(tout.includes('Projet : <b>x</b>'));
  assert.ok(tout.includes('<img src=x onerror=1>'));
  assert.ok(tout.includes(`${ond.fab} X&Y <i>`));
});

test('the automatic format moves to A2 when A3 has conflicts; a chosen format is kept', () => {
  const { P, R } = etatEssai('sept-onduleurs');
  const auto = TSUni.generer(P, R, OPTIONS);
  assert.equal(auto.format, 'A2', 'seven inverters do not fit side by side on A3');
  const a3 = TSUni.generer(P, R, { ...OPTIONS, format: 'A3' });
  assert.equal(a3.format, 'A3');
  const { tout } = lireSvg(a3.svg);
  const unite = R.ond.unite;
  assert.ok(tout.includes('OND1…OND7') && tout.includes(`7 × ${unite.fab} ${unite.mod}`), 'on A3 they collapse into one grouped column');
});

test('more inverters than strings: the extra inverters are drawn without a PV field', () => {
  const { P, R } = etatEssai('quatre-hybrides');
  const r = TSUni.generer(P, R, OPTIONS);
  const { tout } = lireSvg(r.svg);
  assert.ok(tout.includes('Sans champ PV'));
  assert.ok(tout.includes('PV2 – ') && !tout.includes('PV3'));
});

test('DXF of the sheet: R12 header, layers, line types, ASCII texts, Y flipped at the print factor', () => {
  const { P, R } = etatEssai('hybride-groupe');
  P.nom = 'Élévation à 25 °C';
  const r = TSUni.generer(P, R, { ...OPTIONS, format: 'A2' });
  const dxf = TSUni.dxf(r.feuille);
  assert.ok(/^[\x20-\x7e\r\n]*$/.test(dxf), 'only printable ASCII');
  assert.ok(dxf.includes('\r\n'));
  for (const t of ['AC1009', 'ANSI_1252', '$INSUNITS', 'TS_COM', 'TS_SEC', 'TS_PE', 'TEXTES', 'CADRE', 'arial.ttf', 'EOF']) assert.ok(dxf.includes(t), t);
  assert.ok(dxf.includes('Projet : \\U+00C9l\\U+00E9vation \\U+00E0 25 \\U+00B0C'));
  assert.ok(dxf.includes('594.000') && dxf.includes('420.000'), 'extents of the real A2 sheet');
});

test('TDxf writes texts in ASCII and entities as group pairs', () => {
  assert.equal(TDxf.ascii('Câble\t2,5 mm² ‘ok’\n'), "C\\U+00E2ble 2,5 mm\\U+00B2 'ok' ");
  const doc = TDxf.document({ calques: [{ nom: 'AC', couleur: 7 }], entites: [TDxf.texte('TEXTES', 1, 2, 2.5, 'A', { align: 1 })] });
  assert.ok(doc.startsWith('  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n'));
  assert.ok(doc.includes(' 72\r\n1\r\n 11\r\n1.000\r\n 21\r\n2.000\r\n'));
  assert.ok(doc.endsWith('  0\r\nEOF\r\n'));
});

test('labels: split variants at the space nearest the middle, a trailing dash dropped', () => {
  const v = TSFeuille.variantes({ lignes: ['Entrée AC – des onduleurs'], taille: 2 });
  assert.deepEqual(v[1], ['Entrée AC', 'des onduleurs']);
  const f = TSFeuille.creer('A3');
  TSFeuille.rect(f, 100, 100, 20, 20);
  TSFeuille.etiquette(f, { lignes: ['Bloqué'], cands: [[110, 110, 'middle', 'mid'], [125, 110, 'start', 'mid']] });
  TSFeuille.placer(f);
  const t = f.items.find((i) => i.texte === 'Bloqué');
  assert.equal(t.x > 120, true, 'the free candidate is taken');
  assert.deepEqual(TSFeuille.controle(f), []);
});

test('sources and transfer switches of the cascade: a grid and two generators behind two switches', () => {
  const { P, R } = etatEssai('hybride-groupe');
  R.cables.cascade = {
    sources: [{ ref: 'S1', nom: 'SNEL', type: 'reseau', kva: 20, I: 87 }, { ref: 'S2', nom: 'Groupe 1', type: 'groupe', kva: 20, I: 87 },
      { ref: 'S3', nom: 'Groupe 2', type: 'groupe', kva: 10, I: 43, hyp: true }],
    ats: [{ rep: 'ATS1', cal: 100, e: [{ ref: 'S1', nom: 'SNEL', role: 'Normal' }, { ref: 'S2', nom: 'Groupe 1', role: 'Secours' }] },
      { rep: 'ATS2', cal: 100, e: [{ ref: 'ATS1', nom: 'sortie ATS1', role: 'Normal' }, { ref: 'S3', nom: 'Groupe 2', role: 'Secours' }] }],
    q0: 100, notes: ['Hypothèse : groupe « Groupe 2 » de 10 kVA – à confirmer.'],
  };
  const r = TSUni.generer(P, R, OPTIONS);
  assert.deepEqual(r.conflits, []);
  const { tout } = lireSvg(r.svg);
  for (const t of ['S1 – Réseau SNEL', 'S2 – GE1', 'S3 – GE2', 'ATS1 – 4P 100 A', 'ATS2 – 4P 100 A', 'Q0 – Général 4P 100 A', '(hypothèse)', 'ATS2 → Q0 → OND (entrée AC)']) {
    assert.ok(tout.includes(t), `« ${t} »`);
  }
  assert.match(r.modele.titre, /\+ RÉSEAU SNEL \+ 2 GROUPE\(S\)$/);
  const kwc = r.modele.pv.reduce((t, f) => t + f.kwc, 0);
  assert.ok(Math.abs(kwc - (R.chaines.nPan * R.pan.p) / 1000) < 0.05, 'the PV fields hold the wired panels');
  assert.match(r.modele.resume, /^PV [\d,]+ kWc \/ batteries [\d,]+ kWh \/ Réseau SNEL \+ 2 GE$/);
});
