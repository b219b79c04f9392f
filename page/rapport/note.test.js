'use strict';
/**
 * The calculation note and the Word document on the results the core computed for the test projects, with
 * the engine answered by the built CLI; an office suite (LibreOffice headless) recalculates the workbook and
 * lays out the Word document, and mammoth reads its headings.
 */
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { spawnSync } = require('node:child_process');
const { chargerScripts } = require('../shell/charger-essai.js');
const { NOMS, etatEssai, coeurNatif } = require('../shell/contrat-essai.js');

globalThis.TSCore = coeurNatif;
chargerScripts('format.js', 'projet.js');
const executer = (f) => vm.runInThisContext(fs.readFileSync(path.join(__dirname, '..', f), 'utf8'), { filename: f });
['ecrans/commun.js', 'schema/modele.js', 'ecrans/terre.js', 'rapport/images.js', 'rapport/rapport.js', 'rapport/note.js'].forEach(executer);
globalThis.TSData = TSCore.appel('TSData.bibliotheques', [[]]);
const { TSNote, TSRapport } = globalThis;

const dossier = (S, choix = {}) => TSRapport.generer({ S: { p: S.P, R: S.R, img: {} } }, choix);
const dossierTemp = fs.mkdtempSync(path.join(os.tmpdir(), 'tessaro-note-'));
test.after(() => fs.rmSync(dossierTemp, { recursive: true, force: true }));

// LibreOffice recalculates every formula of a workbook it opens (its default keeps the cached values).
const PROFIL = path.join(dossierTemp, 'profil');
fs.mkdirSync(path.join(PROFIL, 'user'), { recursive: true });
fs.writeFileSync(path.join(PROFIL, 'user', 'registrymodifications.xcu'), '<?xml version="1.0" encoding="UTF-8"?>' +
  '<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" ' +
  'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><item oor:path="/org.openoffice.Office.Calc/Formula/Load">' +
  '<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item></oor:items>');

/** LibreOffice headless converting `fichier` to `format` in the temporary folder; the output's path. */
function convertir(fichier, format) {
  const r = spawnSync('soffice', ['--headless', `-env:UserInstallation=file://${PROFIL}`, '--convert-to', format,
    '--outdir', dossierTemp, fichier], { encoding: 'utf8', timeout: 60000 });
  assert.equal(r.status, 0, r.stderr);
  const sortie = path.join(dossierTemp, `${path.parse(fichier).name}.${format.split(':')[0]}`);
  assert.ok(fs.existsSync(sortie), `${r.stdout}${r.stderr}`);
  return sortie;
}

test('every test project: the note renders its checks with the verdict and the sign they print, texts escaped', () => {
  for (const nom of NOMS) {
    const { P, R } = etatEssai(nom);
    const chapitres = TSNote.chapitres(P, R);
    const html = TSNote.rendre(chapitres);
    assert.deepEqual([...html.matchAll(/<h3>(\d+)\. /g)].map((m) => Number(m[1])), chapitres.map((_, i) => i + 1), nom);
    for (const m of html.matchAll(/<p class="nc-v (ok|ko)">([\s\S]*?)<\/p>/g)) {
      assert.ok(m[2].endsWith(m[1] === 'ok' ? ' – conforme' : ' – NON CONFORME'), `${nom} : ${m[2]}`);
    }
    // The sizing checks (the earthing steps are the earthing module's, shown as they are) are all "value
    // against limit or target": a passing one never prints ">" or "<", a failing one always does.
    for (const m of TSNote.rendre(chapitres.filter((c) => c.id !== 'terre')).matchAll(/<p class="nc-v (ok|ko)">([\s\S]*?)<\/p>/g)) {
      assert.ok(m[1] === 'ok' ? !/ (&gt;|&lt;) /.test(m[2]) : / (&gt;|&lt;) /.test(m[2]), `${nom} : ${m[2]}`);
    }
  }
  const { P, R } = etatEssai('autonome');
  P.besoins[0].nom = 'Lampe <b>&';
  const html = TSNote.rendre(TSNote.chapitres(P, R));
  assert.ok(html.includes('Lampe &lt;b&gt;&amp;'));
  assert.ok(!html.includes('<b>&'));
});

test('the dossier carries the note as its chapter "Procédure de calcul détaillée", unless deselected', () => {
  const S = etatEssai('exemple');
  const html = dossier(S);
  const i = html.indexOf('. Procédure de calcul détaillée</h2>');
  assert.ok(i > 0);
  assert.ok(html.indexOf('Pour chaque élément : les données et leur origine', i) > i);
  assert.ok(html.indexOf('<h3>1. Besoins et bilan énergétique</h3>', i) > i);
  assert.ok(!dossier(S, { calculs: false }).includes('Procédure de calcul détaillée</h2>'));
});

test('the workbook recalculates E and Pc when an appliance power is changed (LibreOffice)', () => {
  const { P, R } = etatEssai('autonome');
  const fichier = TSNote.excel(P, R);
  assert.equal(fichier.nom, `Note_de_calcul_${TSFormat.nomFichier('', P.nom).replace(/^_/, '')}.xlsx`);

  // The workbook of the same project with the first appliance's power edited; its cached results are stale.
  const classeur = TSCore.appel('TSNote.classeur', [P, R, []]);
  const lignes = classeur.feuilles[0].lignes;
  const rang = (symbole) => lignes.findIndex((l) => l[1] === symbole);
  const avant = { E: lignes[rang('E')][2].v, Pc: lignes[rang('Pc')][2].v };
  const p1 = lignes[rang('P1')][2].v, h1 = lignes[rang('h1')][2].v, n1 = lignes[rang('n1')][2].v;
  lignes[rang('P1')][2].v = p1 + 100;
  const xlsx = TSCore.appel('TSEchanges.xlsx', [classeur.feuilles, classeur.titre, {}]);
  const chemin = path.join(dossierTemp, 'note.xlsx');
  fs.writeFileSync(chemin, Buffer.from(xlsx.base64, 'base64'));
  const csv = fs.readFileSync(convertir(chemin, 'csv'), 'utf8').split(/\r?\n/).map((l) => l.split(','));
  const valeur = (symbole) => Number(csv.find((l) => l[1] === symbole)[2]);
  const E = avant.E + 100 * h1 * n1;
  assert.ok(Math.abs(valeur('E') - E) < 1e-6, `E ${valeur('E')} ≠ ${E}`);
  assert.ok(Math.abs(valeur('Pc') - avant.Pc * E / avant.E) < 1e-6, `Pc ${valeur('Pc')}`);
});

test("the example's dossier as a Word document: LibreOffice lays out one page orientation per section, no blank page; mammoth reads its headings", async () => {
  const S = etatEssai('exemple');
  const html = dossier(S);
  const t0 = process.hrtime.bigint();
  const r = TSCore.appel('TSDocxNatif.creer', [html, { titre: S.P.nom, date: '2026-12-16T12:00:00Z' }]);
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  assert.ok(!r.erreur, r.erreur);
  console.log(`dossier de l'exemple en .docx : ${ms.toFixed(0)} ms (appel du CLI compris), ${r.taille} octets`);
  const chemin = path.join(dossierTemp, 'dossier.docx');
  fs.writeFileSync(chemin, Buffer.from(r.base64, 'base64'));
  assert.equal(spawnSync('unzip', ['-tq', chemin]).status, 0);

  // The sections the document declares, in order (P portrait, L landscape).
  const document = spawnSync('unzip', ['-p', chemin, 'word/document.xml'], { encoding: 'utf8', maxBuffer: 256 << 20 }).stdout;
  const sections = [...document.matchAll(/<w:sectPr>([\s\S]*?)<\/w:sectPr>/g)].map((m) => (m[1].includes('landscape') ? 'L' : 'P')).join('');
  assert.match(sections, /L/, 'the example has A3 plates');

  const pdf = convertir(chemin, 'pdf');
  const info = spawnSync('pdfinfo', ['-f', '1', '-l', '1000', pdf], { encoding: 'utf8' }).stdout;
  const pages = [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)/gm)].map((m) => (Number(m[1]) > Number(m[2]) ? 'L' : 'P'));
  assert.equal(pages.length, Number(/^Pages:\s+(\d+)/m.exec(info)[1]));
  // Runs of pages of one orientation follow the sections' orientations.
  assert.equal(pages.join('').replace(/(.)\1+/g, '$1'), sections.replace(/(.)\1+/g, '$1'));
  // No page holds only its footer.
  const texte = spawnSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8', maxBuffer: 64 << 20 }).stdout.split('\f');
  texte.slice(0, pages.length).forEach((page, i) => {
    assert.ok(page.replace(/Page \d+ \/ \d+/, '').trim().length > 0, `page ${i + 1} vide`);
  });

  const mammoth = require('mammoth');
  const { value } = await mammoth.convertToHtml({ path: chemin });
  const titres = [...value.matchAll(/<h1>([\s\S]*?)<\/h1>/g)].map((m) => m[1]);
  const chapitres = [...html.matchAll(/<h2>(\d+\. [^<]*)<\/h2>/g)].map((m) => m[1].replace(/&amp;/g, '&').replace(/&#39;/g, "'"));
  for (const t of chapitres) assert.ok(titres.includes(t.replace(/'/g, '&#39;')) || titres.includes(t), `titre absent : ${t}`);
  assert.ok(value.includes('<h2>1. Besoins et bilan énergétique</h2>'));
});
