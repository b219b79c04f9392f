'use strict';
/**
 * End to end: the libraries inside the page served by the program — the built-in catalogue as the
 * engine builds it, and a workbook imported into Mon catalogue that is still there after a reload.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const P = require('./outils/programme');
const { ouvrirPageDuProgramme } = require('./outils/navigateur');

const absent = [P.PROGRAMME, P.CALC].some((f) => !fs.existsSync(f)) && 'construisez d’abord le projet';

/** The test workbook of the core's tests, in base64. */
function classeurEssai() {
  const source = fs.readFileSync(path.join(__dirname, '..', 'core', 'data', 'essai_classeur.h'), 'utf8');
  return [...source.matchAll(/^\s*"([A-Za-z0-9+/=]+)";?$/gm)].map((m) => m[1]).join('');
}

describe('bibliothèques dans la page', { skip: absent }, () => {
  let ouverte;
  let page;
  let erreursConsole;

  before(async () => {
    ouverte = await ouvrirPageDuProgramme();
    ({ page, erreurs: erreursConsole } = ouverte);
  });

  after(async () => {
    if (ouverte) await ouverte.fermer();
  });

  test('le catalogue intégré est filtré et les paramètres sont chargés', async () => {
    const r = await page.evaluate(() => ({
      panneaux: TSData.PANNEAUX.length, onduleurs: TSData.ONDULEURS.length, batteries: TSData.BATTERIES.length,
      archive: TSData.ARCHIVE.length, deuxieme: TSData.PANNEAUX[1].id, kIsc: TSParam.K_ISC, colonnes: TSMonCatalogue.COLS.length,
    }));
    assert.deepEqual(r, { panneaux: 92, onduleurs: 104, batteries: 104, archive: 2, deuxieme: 'nv-f443', kIsc: 1.25, colonnes: 43 });
  });

  test('un classeur importé entre dans Mon catalogue et y reste après rechargement', async () => {
    const message = await page.evaluate((b64) => TSMonCatalogue.importerContenu('Catalogue.xlsx', b64), classeurEssai());
    assert.match(message, /^2 équipement\(s\) ajouté\(s\) à Mon catalogue/);
    await page.reload();
    await page.evaluate(() => TSCore.pret);
    const r = await page.evaluate(() => ({ premier: TSData.PANNEAUX[0].id, stockes: TSData.perso().length }));
    assert.deepEqual(r, { premier: 'perso-pan-smith-fils-sf-550', stockes: 2 });
    assert.deepEqual(erreursConsole, []);
  });
});
