'use strict';
/**
 * End to end: the engine's screens of the example in headless chromium against the program started headless.
 * The Simulation, Economy and Cabling tabs show their cards with no "NaN" or "undefined" and no empty cell in
 * the engine's tables (screenshots in /tmp/moteur-<tab>.png); the 12-page PDF report is read by the bundled
 * pdf.js and compared; the weather taken from it is undone in one step. Prints the Simulation tab's render
 * time with the engine cached and the reading time of the PDF report.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const P = require('./outils/programme');
const { ouvrirApplication } = require('./outils/navigateur');

const absent = !fs.existsSync(P.PROGRAMME) && `construisez d’abord le projet : ${P.PROGRAMME} introuvable`;
const RAPPORT = path.join(__dirname, 'donnees', 'validation', 'pvsyst-100kwp-mwh-12p.pdf');

describe('écrans du moteur', { skip: absent }, () => {
  let app;
  let page;
  let erreurs;

  before(async () => {
    app = await ouvrirApplication();
    ({ page, erreurs } = app);
    // The example as its button opens it, shown on the Simulation tab rather than in the 3D field view,
    // which this file does not look at.
    await page.evaluate(() => TSApp.remplacerProjet(TSProjet.exempleOuvert(), { tab: 'simulation' }));
  });

  after(() => app?.fermer());

  const ouvrir = async (id) => {
    await page.locator(`.onglets [data-tab="${id}"]`).click();
    await page.locator(`main[data-onglet="${id}"]`).waitFor();
  };

  test('Simulation, Economy and Cabling: the engine cards, no broken or empty figure', async () => {
    const cartes = {
      simulation: ['Météo de la simulation', "Production sur l'année", 'Bilan mensuel', 'Productible P50 / P90', 'Comparaison avec PVsyst', 'Comparaison avec HOMER'],
      economie: ['Hypothèses financières', 'Bilan carbone', 'Optimisation du champ et des batteries'],
      cablage: ['Note de calcul électrique'],
    };
    for (const [onglet, titres] of Object.entries(cartes)) {
      await ouvrir(onglet);
      await page.screenshot({ path: `/tmp/moteur-${onglet}.png`, fullPage: true });
      const etat = await page.evaluate((t) => {
        const blocs = [...document.querySelectorAll('#app .bloc')];
        const bloc = (titre) => blocs.find((b) => b.querySelector('h2')?.textContent === titre);
        return {
          manquants: t.filter((x) => !bloc(x)),
          casses: blocs.map((b) => b.innerText).filter((x) => /NaN|undefined|Infinity/.test(x)),
          vides: t.map(bloc).filter(Boolean).flatMap((b) => [...b.querySelectorAll('td')]).filter((td) => !td.textContent.trim()).length,
        };
      }, titres);
      assert.deepEqual(etat, { manquants: [], casses: [], vides: 0 }, onglet);
    }
    assert.deepEqual(erreurs, []);
  });

  test('render time of the Simulation tab with the engine cached', async () => {
    await ouvrir('simulation');
    const ms = await page.evaluate(() => {
      const fois = [];
      for (let i = 0; i < 15; i += 1) {
        const t = performance.now();
        TSApp.render();
        fois.push(performance.now() - t);
      }
      return fois.sort((a, b) => a - b)[7];
    });
    console.log(`onglet Simulation de l'exemple, moteur en cache : rendu en ${ms.toFixed(1)} ms (médiane de 15)`);
  });

  test('the 12-page PDF report in MWh: read by pdf.js, compared, its weather taken then undone in one step', async () => {
    await ouvrir('simulation');
    // The file input's own reading is timed: from the file chosen to the engine's comparison, then the comparison.
    await page.evaluate(() => {
      const appel = TSCore.appel;
      const lecture = (globalThis.lectureRapport = {});
      document.addEventListener('change', () => { lecture.debut = performance.now(); }, { capture: true, once: true });
      TSCore.appel = (nom, args) => {
        if (nom !== 'TSValidation.pvsyst') return appel(nom, args);
        TSCore.appel = appel;
        const t = performance.now();
        const r = appel(nom, args);
        Object.assign(lecture, { pdf: t - lecture.debut, coeur: performance.now() - t });
        return r;
      };
    });
    await page.locator('input[data-act-ch="m8PVsyst"]').setInputFiles(RAPPORT);
    await page.waitForFunction(() => [...document.querySelectorAll('.toast')].some((t) => t.textContent === 'Comparaison avec PVsyst terminée.'));
    const lecture = await page.evaluate(() => globalThis.lectureRapport);
    console.log(`rapport PVsyst de 12 pages : fichier et texte du PDF en ${lecture.pdf.toFixed(0)} ms, tableau et comparaison en ${lecture.coeur.toFixed(1)} ms`);
    const c = await page.evaluate(() => TSApp.S.p.validation.pvsyst);
    assert.equal(c.fichier, 'pvsyst-100kwp-mwh-12p.pdf');
    assert.equal(c.lignes.length, 8);
    assert.equal(c.lignes.find((l) => l.col === 'E_Grid').pvsyst, 128945);
    assert.match(c.conclusion, /multipliées par 15,873/);

    const avant = await page.evaluate(() => { TSErgo.enregistrer(); return JSON.stringify(TSApp.S.p.meteo); });
    await page.locator('[data-act="m8MeteoPVsyst"]').click();
    const apres = await page.evaluate(() => TSApp.S.p.meteo);
    assert.equal(apres.nom, 'Moyennes mensuelles du rapport PVsyst');
    assert.equal(apres.ghi[0], 4.6);
    await page.evaluate(() => TSErgo.annuler());
    assert.equal(await page.evaluate(() => JSON.stringify(TSApp.S.p.meteo)), avant, 'one undo restores the weather');
    assert.deepEqual(erreurs, []);
  });
});
