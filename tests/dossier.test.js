'use strict';
/**
 * The "Dossier final" tab end to end: the program started headless, its page in chromium, the dossier of
 * the example project printed by the host's print engine and saved through the (scripted) save dialog;
 * poppler's pdfinfo, pdftotext and pdftoppm read what was written.
 */
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { programmeAvecDialogues, attendreFichier } = require('./outils/dialogues');

let prog;
let navigateur;
let dossier;
let repondre;
let environnement;

before(async () => {
  environnement = await programmeAvecDialogues('dossier');
  ({ prog, navigateur, dossier, repondre } = environnement);
});

after(async () => {
  if (environnement) await environnement.fermer();
});

async function pageExemple() {
  const page = await navigateur.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`http://127.0.0.1:${prog.port}/`);
  await page.evaluate(() => TSApp.pret);
  return { page, erreurs };
}

const texteDuPdf = (fichier) => execFileSync('pdftotext', ['-layout', fichier, '-'], { encoding: 'utf8' });

/** Share of pixels that are not white in a page rendered by pdftoppm (PGM, grey levels). */
function encre(fichier, page) {
  const base = path.join(dossier, `page-${page}`);
  execFileSync('pdftoppm', ['-gray', '-r', '30', '-f', String(page), '-l', String(page), '-singlefile', fichier, base]);
  const pgm = fs.readFileSync(`${base}.pgm`);
  // Header "P5\n<w> <h>\n255\n" then one byte per pixel.
  const entete = pgm.toString('latin1', 0, 40).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  const pixels = pgm.subarray(entete[0].length);
  let sombres = 0;
  for (const v of pixels) if (v < 200) sombres += 1;
  return sombres / pixels.length;
}

test('le dossier de l’exemple : PDF de plusieurs pages, nom du projet, nomenclature et production', async () => {
  const { page, erreurs } = await pageExemple();
  const cible = path.join(dossier, 'Dossier_exemple.pdf');
  repondre(cible);
  await page.click('[data-tab="dossier"]');
  assert.ok(await page.locator('input[data-rap="nomenclature"]').isChecked());
  const debut = Date.now();
  await page.click('[data-act="rapport"]');
  assert.ok(await attendreFichier(cible), 'le PDF est enregistré');
  console.log(`dossier de l'exemple : clic → PDF enregistré en ${Date.now() - debut} ms`);

  const info = execFileSync('pdfinfo', [cible], { encoding: 'utf8' });
  const pages = Number(info.match(/^Pages:\s+(\d+)/m)[1]);
  assert.ok(pages >= 4, `${pages} pages`);
  const texte = texteDuPdf(cible);
  assert.match(texte, /Villa Limete – système hybride/);
  assert.match(texte, /Nomenclature complète/);
  assert.match(texte, /Production annuelle\s+[\d\s\u202f]+ kWh\/an/);
  assert.match(texte, /Câble solaire 4 mm²/);
  assert.match(texte, /Schéma unifilaire/);
  for (const n of [1, 2, pages]) assert.ok(encre(cible, n) > 0.002, `page ${n} non blanche`);
  await page.waitForFunction(() => [...document.querySelectorAll('.toast')].some((t) => t.textContent.startsWith('Dossier enregistré : ')));
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('un nom de projet balisé s’imprime comme du texte', async () => {
  const { page } = await pageExemple();
  await page.evaluate(() => {
    TSApp.S.p.nom = '<b>x</b>';
    TSApp.recalc(false);
    TSApp.render();
  });
  const cible = path.join(dossier, 'balise.pdf');
  repondre(cible);
  await page.click('[data-tab="dossier"]');
  const debut = Date.now();
  await page.click('[data-act="rapport"]');
  assert.ok(await attendreFichier(cible));
  console.log(`dossier, moteur d'impression déjà lancé : clic → PDF enregistré en ${Date.now() - debut} ms`);
  assert.match(texteDuPdf(cible), /<b>x<\/b>/);
  await page.close();
});

test('en mode brouillon, le dossier est marqué comme tel', async () => {
  const { page } = await pageExemple();
  await page.evaluate(() => TSBrouillon.regler(true));
  const cible = path.join(dossier, 'brouillon.pdf');
  repondre(cible);
  await page.click('[data-tab="dossier"]');
  await page.click('[data-act="rapport"]');
  assert.ok(await attendreFichier(cible));
  assert.match(texteDuPdf(cible), /BROUILLON/);
  await page.evaluate(() => TSBrouillon.regler(false));
  await page.close();
});
