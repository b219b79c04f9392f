'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerScripts } = require('../shell/charger-essai.js');
const { etatEssai } = require('../shell/contrat-essai.js');

chargerScripts('format.js', '../schema/police.js', '../schema/police-largeurs.js', '../schema/feuille.js', '../schema/dxf.js', '../schema/symboles.js', '../schema/modele.js',
  '../schema/dessin.js', '../schema/habillage.js', '../schema/uni.js', '../schema/svgdxf.js', '../schema/illustre.js', '../schema/schemas.js');
const { DOMParser } = require('@xmldom/xmldom');
const { TSSchemas, TSSvgDxf, TSUniModele } = globalThis;

test('departures typed as "nom ; calibre"', () => {
  const cas = [
    ['TD Agence ; 160', [{ nom: 'TD Agence', cal: 160 }]],
    ['Éclairage', [{ nom: 'Éclairage', cal: 0 }]],
    ['Clim ; 2x32 A\n\n  \nPrises;', [{ nom: 'Clim', cal: 232 }, { nom: 'Prises', cal: 0 }]],
    ['; 40', []],
  ];
  for (const [texte, attendu] of cas) assert.deepEqual(TSSchemas.departs(texte), attendu, texte);
  assert.equal(TSSchemas.texteDeparts([{ nom: 'TD Agence', cal: 160 }, { nom: 'Éclairage', cal: 0 }]), 'TD Agence ; 160\nÉclairage');
});

test('export file names keep no path separator nor control character', () => {
  const cas = [
    ['VDR-VLH-S1-UNI-01', 'svg', 'VDR-VLH-S1-UNI-01.svg'],
    ['../../etc/passwd', 'dxf', '_.._etc_passwd.dxf'],
    ['a\\b:c*?"<>|\u0000\u001fd', 'png', 'a_b_c_d.png'],
    ['', 'pdf', 'Schema_unifilaire.pdf'],
    [' .. ', 'pdf', 'Schema_unifilaire.pdf'],
  ];
  for (const [base, ext, attendu] of cas) assert.equal(TSSchemas.nomExport(base, ext), attendu, base);
});

test('the diagram as the screens and the dossiers take it', () => {
  const { P, R } = etatEssai('hybride-groupe');
  assert.equal(TSSchemas.avec2D(P), true);
  assert.match(TSSchemas.unifilaire(P, R), /^<svg /);
  const dossier = TSSchemas.unifilaireDossier(P, R);
  assert.match(dossier, /width:404mm;height:266mm/);
  assert.match(dossier, /<svg [^>]*width="404mm" height="266mm"/);
  assert.match(TSSchemas.unifilaireDxf(P, R), /AC1009/);
  assert.equal(TSSchemas.unifilaireDxf({ ...P, uni: { pres: 'illustre' } }, R), null, 'the illustrated diagram converts only in the page');
  assert.match(TSSchemas.unifilaire(P, {}), /données à compléter/);
});

test('layers of the SVG-to-DXF conversion by colour', () => {
  const cas = [
    ['#c8102e', 'DC_PLUS'], ['#D00', 'DC_PLUS'], ['red', 'DC_PLUS'], ['#111', 'LIAISONS'], ['#0B3D91', 'AC'], ['#2e7d32', 'TERRE'],
    ['#f0a500', 'COMMANDE'], ['rgb(200, 16, 46)', 'DC_PLUS'], ['rgb(11, 61, 145)', 'AC'], ['rgb(230, 167, 0)', 'COMMANDE'],
    ['#e03020', 'DC_PLUS'], ['#2060d0', 'AC'], ['#30a040', 'TERRE'], ['#ffcc33', 'COMMANDE'], ['#fff', null], ['rgb(250, 250, 250)', null],
    ['#999999', 'CADRES'], ['#555', 'LIAISONS'], ['hsl(0, 100%, 50%)', 'LIAISONS'], ['none', null], ['', null], ['rgba(0, 0, 0, 0)', null],
  ];
  for (const [c, attendu] of cas) assert.equal(TSSvgDxf.calque(c), attendu, c);
});

test('straight path data read into exact points', () => {
  assert.deepEqual(TSSvgDxf.pointsChemin('M10 10 L20 10 l0 10 H10 z'), [[[10, 10], [20, 10], [20, 20], [10, 20], [10, 10]]]);
  assert.deepEqual(TSSvgDxf.pointsChemin('m1,1 2,0 0,2 M5 5 v-1 h-1.5'), [[[1, 1], [3, 1], [3, 3]], [[5, 5], [5, 4], [3.5, 4]]]);
  assert.deepEqual(TSSvgDxf.pointsChemin('M0 0L1e1 -2.5'), [[[0, 0], [10, -2.5]]]);
  assert.equal(TSSvgDxf.aDesCourbes('M0 0 C1 1 2 2 3 3'), true);
  assert.equal(TSSvgDxf.aDesCourbes('M0 0 L1 1 Z'), false);
});

test('pumping and street lights always show the illustrated diagram; its texts are escaped', () => {
  const { P, R } = etatEssai('hybride-groupe');
  const volts = `sectionneur ${Math.ceil(R.chaines.voc / 100) * 100} V DC`;
  const cas = [
    [{ ...P, systeme: 'pompage' }, ['Schéma unifilaire – système de pompage solaire', 'Variateur solaire', 'Pompe immergée', 'Flotteur / capteur niveau']],
    [{ ...P, systeme: 'lampadaire', uni: { pres: '2d' } }, ['Contrôleur MPPT', 'Batterie LiFePO4 12,8 V', 'Lampe LED']],
    [{ ...P, uni: { pres: 'illustre' } }, ['Champ PV', 'Coffret DC', volts, 'Onduleur hybride', 'Parc batteries', 'Inverseur de source (ATS)', 'Circuits délestés']],
    [{ ...P, systeme: 'reseau', uni: { pres: 'illustre' } }, ['Onduleur réseau', 'Tableau (TGBT)', 'Compteur SNEL']],
    [{ ...P, systeme: 'secours', uni: { pres: 'illustre' } }, ['Schéma unifilaire – système de secours (UPS)', 'bascule sans coupure']],
  ];
  for (const [projet, textes] of cas) {
    assert.equal(TSSchemas.avec2D(projet), false);
    R.ond.mod = '<i>x</i>';
    const svg = TSSchemas.unifilaire(projet, R);
    const doc = new DOMParser().parseFromString(svg, 'image/svg+xml');
    assert.equal(doc.documentElement.getAttribute('viewBox'), '0 0 1000 520');
    assert.equal(doc.getElementsByTagName('i').length, 0);
    const tout = Array.from(doc.getElementsByTagName('text'), (t) => t.textContent).join('\n');
    for (const t of textes) assert.ok(tout.includes(t), `${projet.systeme} : « ${t} »`);
  }
});

test('terminal-by-terminal wiring: strings shared out over the trackers, batteries, AC and earth', () => {
  const { P, R } = etatEssai('hybride-groupe');
  const { parMppt } = R.chaines;
  const S = TSUniModele.nc(R.cables.dc.S);
  const lignes = TSSchemas.cablage(P, R);
  assert.equal(lignes.filter((l) => / \+$/.test(l[0]) && l[0].startsWith('Chaîne')).length, R.chaines.nStr);
  assert.deepEqual(lignes.slice(0, 2), [
    ['Chaîne 1 +', 'Coffret DC – fusible/sectionneur MPPT 1 +', `${S} mm² rouge`, 'MC4'],
    ['Chaîne 1 −', 'Coffret DC – MPPT 1 −', `${S} mm² noir`, 'MC4'],
  ]);
  assert.equal(lignes[2 * parMppt][1], 'Coffret DC – fusible/sectionneur MPPT 2 +', 'the next string goes to the second tracker');
  assert.ok(lignes.some((l) => l[0] === 'Parc batteries +' && l[3] === `via fusible ${R.cables.bat.fusible} A`));
  assert.ok(lignes.some((l) => l[3] === 'ne jamais relier AC IN et AC OUT'));
  assert.deepEqual(lignes.at(-1), ['Masses (cadres, rails, coffrets)', 'Barrette de terre', '6 / 16 mm² vert-jaune', 'liaison équipotentielle']);
});
