'use strict';
/**
 * The single-line diagram end to end: the program started headless, its page in chromium, the diagram
 * block of the "Câblage et schémas" tab for the example project, its exports saved through the (scripted)
 * save dialog and read back by independent readers: an XML parser for the SVG, Debian's python3-ezdxf
 * for the DXF, poppler for the PDF. Then the page's SVG-to-DXF conversion on small drawings. The results
 * are the engine's own for the example.
 */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { DOMParser } = require('@xmldom/xmldom');
const { programmeAvecDialogues, attendreFichier } = require('./outils/dialogues');

const PYTHON = '/usr/bin/python3'; // Debian's interpreter, with python3-ezdxf
let prog;
let navigateur;
let dossier;
let script;
let repondre;
let environnement;

before(async () => {
  environnement = await programmeAvecDialogues('schema');
  ({ prog, navigateur, dossier, script, repondre } = environnement);
});

after(async () => {
  if (environnement) await environnement.fermer();
});

/** The page on the cabling tab of the example. */
async function pageCablage(nom) {
  const page = await navigateur.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`http://127.0.0.1:${prog.port}/`);
  await page.evaluate(() => TSApp.pret);
  await page.evaluate(({ nom: n }) => {
    const { S } = TSApp;
    if (n) S.p.nom = n;
    S.p.date = '2026-12-15';
    S.tab = 'cablage';
    TSApp.render();
  }, { nom });
  return { page, erreurs };
}

/** Clicks an export button with the save dialog answering `fichier`; resolves once the file is written. */
async function exporter(page, format, fichier) {
  repondre(fichier);
  const debut = Date.now();
  await page.click(`[data-act="u136exp"][data-format="${format}"]`);
  assert.ok(await attendreFichier(fichier), `${format} enregistré`);
  return Date.now() - debut;
}

/** Layers and texts of a DXF file as python3-ezdxf reads them. */
function lireDxf(fichier) {
  const code = `import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
print(json.dumps({"version": doc.dxfversion, "calques": sorted(l.dxf.name for l in doc.layers),
  "textes": [t.dxf.text for t in msp.query("TEXT")], "types": sorted({e.dxftype() for e in msp}),
  "lignes": [[round(v, 3) for v in (l.dxf.start.x, l.dxf.start.y, l.dxf.end.x, l.dxf.end.y)] for l in msp.query("LINE")],
  "cercles": [round(c.dxf.radius, 3) for c in msp.query("CIRCLE")],
  "alignements": [[t.dxf.text, t.dxf.halign, round(t.dxf.rotation, 1)] for t in msp.query("TEXT")]}))`;
  // Depending on the header, the reader gives the \U+XXXX escapes back as characters or as written.
  const texte = execFileSync(PYTHON, ['-c', code, fichier], { encoding: 'utf8' });
  return JSON.parse(texte.replace(/\\\\U\+([0-9A-F]{4})/g, (_, c) => String.fromCharCode(parseInt(c, 16))));
}

const TEXTES_SCHEMA = ['PV1 – ', ' chaînes × ', 'Parafoudre DC T2', 'Sect. DC', 'OND1', 'BAT1', 'S1 – Réseau SNEL',
  'S2 – GE1', 'ATS1 – 2P ', 'Q0 – Général 2P ', 'Parafoudre AC', 'TABLEAU DES CÂBLES – U1000 R2V / H1Z2Z2-K'];

test("the example's diagram in the tab, and its SVG, DXF, PDF and PNG exports", async () => {
  const { page, erreurs } = await pageCablage();
  assert.equal(await page.locator('#schema-unifilaire h2').textContent(), 'Schéma unifilaire');
  const ligne = await page.locator('.controle-schema').textContent();
  assert.match(ligne, /^Plan VDR-VLH-S1-UNI-01 – format A3 – contrôle : aucun texte ne se chevauche$/);
  const [un, deux] = await page.evaluate(() => [TSSchemas.unifilaire(TSApp.S.p, TSApp.S.R), TSSchemas.unifilaire(TSApp.S.p, TSApp.S.R)]);
  assert.equal(un, deux, 'the same project gives the same SVG');

  const svg = path.join(dossier, 'schema.svg');
  await exporter(page, 'svg', svg);
  const doc = new DOMParser().parseFromString(fs.readFileSync(svg, 'utf8'), 'image/svg+xml');
  const textes = Array.from(doc.getElementsByTagName('text'), (t) => t.textContent).join('\n');
  for (const t of TEXTES_SCHEMA) assert.ok(textes.includes(t), `SVG : « ${t} »`);

  const dxf = path.join(dossier, 'schema.dxf');
  await exporter(page, 'dxf', dxf);
  const lu = lireDxf(dxf);
  assert.equal(lu.version, 'AC1009');
  for (const c of ['AC', 'DC', 'COM', 'PE', 'TEXTES', 'CADRE']) assert.ok(lu.calques.includes(c), `calque ${c}`);
  for (const t of [...TEXTES_SCHEMA, 'Projet : Villa Limete – système hybride – Limete, Kinshasa']) assert.ok(lu.textes.includes(t) || lu.textes.some((x) => x.includes(t)), `DXF : « ${t} »`);

  const pdf = path.join(dossier, 'schema.pdf');
  const ms = await exporter(page, 'pdf', pdf);
  console.log(`schéma unifilaire : clic → PDF vectoriel enregistré en ${ms} ms (premier PDF, moteur d'impression à lancer)`);
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  assert.match(info, /^Pages:\s+1$[\s\S]*Page size:\s+119[01]\.\d+ x 841\.\d+ pts/m, 'one A3 landscape page');
  const texte = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' });
  for (const t of ['OND1', 'BAT1', 'ATS1', 'VDR-VLH-S1-UNI-01']) assert.ok(texte.includes(t), `PDF : « ${t} »`);

  const png = path.join(dossier, 'schema.png');
  await exporter(page, 'png', png);
  const octets = fs.readFileSync(png);
  assert.equal(octets.subarray(1, 4).toString('latin1'), 'PNG');
  assert.deepEqual([octets.readUInt32BE(16), octets.readUInt32BE(20)], [3307, 2339], 'A3 at 200 dpi');

  const demandes = fs.readFileSync(`${script}.demandes`, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  assert.deepEqual(demandes.filter((d) => d.nom).map((d) => d.nom),
    ['VDR-VLH-S1-UNI-01.svg', 'VDR-VLH-S1-UNI-01.dxf', 'VDR-VLH-S1-UNI-01.pdf', 'VDR-VLH-S1-UNI-01.png'], 'file names proposed by the save dialog');
  assert.ok(demandes.some((d) => d.type === 'montrer' && d.chemin === pdf && d.ouvrir === false), 'the PDF is shown in its folder');
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('a project named <b>x</b> shows the name as text in the SVG and the DXF', async () => {
  const { page, erreurs } = await pageCablage('<b>x</b>');
  const html = await page.locator('.schema-2d').innerHTML();
  assert.ok(!/<b>/.test(html), 'no element made of the name');
  assert.ok(await page.locator('.schema-2d text', { hasText: 'Projet : <b>x</b>' }).count() > 0);
  const dxf = path.join(dossier, 'nom.dxf');
  await exporter(page, 'dxf', dxf);
  assert.ok(lireDxf(dxf).textes.some((t) => t.startsWith('Projet : <b>x</b>')));
  const pdf = path.join(dossier, 'nom.pdf');
  console.log(`schéma unifilaire : clic → PDF vectoriel enregistré en ${await exporter(page, 'pdf', pdf)} ms (moteur d'impression déjà lancé)`);
  assert.ok(execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' }).includes('<b>x</b>'));
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('departures typed in the block go to the drawing; exports without a drawing are refused', async () => {
  const { page } = await pageCablage();
  await page.locator('details.departs-tgbt summary').click();
  await page.fill('#u136-departs', 'TD Agence ; 160\n\nÉclairage');
  await page.click('[data-act="u136deps"]');
  assert.deepEqual(await page.evaluate(() => TSApp.S.p.uni.departs), [{ nom: 'TD Agence', cal: 160 }, { nom: 'Éclairage', cal: 0 }]);
  assert.ok(await page.locator('.schema-2d text', { hasText: 'TD Agence' }).count() > 0);
  await page.evaluate(() => { TSApp.S.R = {}; TSApp.render(); });
  assert.match(await page.locator('.schema-manquants').textContent(), /Schéma unifilaire : données à compléter avant la génération/);
  await page.click('[data-act="u136exp"][data-format="svg"]');
  assert.ok(await page.locator('.toast', { hasText: "Complétez d'abord les données listées sous le schéma." }).count() > 0);
  await page.close();
});

test('SVG drawings of the page convert to DXF with their geometry, layers and texts', async () => {
  const { page } = await pageCablage();
  const texte = await page.evaluate(() => TSSvgDxf.convertir(`
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50">
  <rect x="0" y="0" width="100" height="50" fill="#fff"/>
  <path d="M10 10 L20 10 l0 10 H10 z" stroke="#c8102e" fill="none"/>
  <g transform="scale(2 1)"><circle cx="30" cy="20" r="5" stroke="#0b3d91" fill="none"/></g>
  <circle cx="80" cy="20" r="4" stroke="rgb(30, 120, 40)" fill="none"/>
  <text x="50" y="40" font-size="10" text-anchor="middle" transform="rotate(-30 50 40)">Câble 2,5 mm²</text>
  <defs><line x1="0" y1="0" x2="9" y2="9" stroke="#000"/></defs>
</svg>
<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><line x1="0" y1="0" x2="20" y2="0" stroke="#e6a700"/></svg>`));
  assert.ok(/^[\x20-\x7e\r\n]*$/.test(texte));
  const fichier = path.join(dossier, 'conversion.dxf');
  fs.writeFileSync(fichier, texte);
  const lu = lireDxf(fichier);
  assert.deepEqual(lu.calques.filter((c) => !['0', 'Defpoints'].includes(c)), ['AC', 'COMMANDE', 'DC_PLUS', 'TERRE', 'TEXTES']);
  const droites = lu.lignes.filter(([x1, y1, x2, y2]) => x1 >= 10 && x2 <= 20 && y1 >= 30 && y2 <= 40);
  assert.deepEqual(droites, [[10, 40, 20, 40], [20, 40, 20, 30], [20, 30, 10, 30], [10, 30, 10, 40]], 'the straight path gives exactly its vertices, Y flipped');
  assert.equal(lu.lignes.filter(([x1]) => x1 > 40 && x1 < 80).length, 48, 'the unevenly scaled circle becomes a 48-segment polygon');
  assert.deepEqual(lu.cercles, [4]);
  assert.deepEqual(lu.alignements, [['Câble 2,5 mm²', 1, 30]], 'the rotated, centred text keeps its angle and its alignment');
  assert.ok(lu.lignes.some(([x1, y1, x2, y2]) => x1 === 0 && x2 === 20 && y1 === -40 && y2 === -40), 'the second drawing 40 units below the first');
  assert.ok(!lu.lignes.some(([x1, y1, x2, y2]) => x1 === 0 && y1 === 50 && x2 === 100), 'no line from the white background');
  await page.close();
});
