'use strict';
/**
 * End to end: the result screens in headless chromium against the program started headless. A load
 * added from the appliance library on "Besoins" changes the needs, the proposal and the bill of
 * materials without a reload; each result tab draws the example results (the ones of the page's unit
 * tests) without a page error. Screenshots of each tab are left in /tmp/ecrans-<tab>.png.
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const P = require('./outils/programme');
const { ouvrirApplication } = require('./outils/navigateur');

const absent = !fs.existsSync(P.PROGRAMME) && `construisez d’abord le projet : ${P.PROGRAMME} introuvable`;
/** The example's results as the core computed them in the build. */
const EXEMPLE = path.join(P.BUILD, 'essais', 'exemple.json');
const ONGLETS = ['besoins', 'materiel', 'cablage', 'simulation', 'nomenclature', 'economie'];

describe('écrans de résultats', { skip: absent }, () => {
  let app;
  let page;
  let erreurs;

  before(async () => {
    app = await ouvrirApplication();
    ({ page, erreurs } = app);
  });

  after(() => app?.fermer());

  /** The text of the block titled `titre` in the open tab ('' when absent). */
  const texteBloc = (titre) => page.evaluate((t) => {
    const bloc = [...document.querySelectorAll('#app .bloc')].find((b) => b.querySelector('h2')?.textContent === t);
    return bloc ? bloc.innerText : '';
  }, titre);

  const ouvrir = async (id) => {
    await page.locator(`.onglets [data-tab="${id}"]`).click();
    await page.locator(`main[data-onglet="${id}"]`).waitFor();
  };

  test('a load added on Besoins changes the needs, the proposal and the bill of materials without a reload', async () => {
    await page.locator('.entete [data-act="exemple"]').click();
    await ouvrir('besoins');
    const chargesAvant = await page.evaluate(() => TSApp.S.p.besoins.length);
    const energieAvant = await page.evaluate(() => TSApp.S.R.B && TSApp.S.R.B.Ejour);
    await ouvrir('materiel');
    const propositionAvant = await texteBloc('Proposition');
    await ouvrir('nomenclature');
    const nomenclatureAvant = await texteBloc('Nomenclature');
    await page.evaluate(() => { globalThis.marqueSansRechargement = true; });

    await ouvrir('besoins');
    await page.locator('[data-act="besAjout"]', { hasText: 'Climatiseur 12 000 BTU' }).click();
    assert.equal(await page.evaluate(() => TSApp.S.p.besoins.length), chargesAvant + 1);
    assert.equal(await page.locator('table.charges tbody tr').count(), chargesAvant + 1);
    assert.equal(await page.evaluate(() => globalThis.marqueSansRechargement), true, 'the page was not reloaded');
    await page.screenshot({ path: '/tmp/ecrans-reel-besoins.png', fullPage: true });

    assert.ok(await page.evaluate((e) => TSApp.S.R.B.Ejour > e, energieAvant), 'the daily energy grows');
    await ouvrir('materiel');
    assert.notEqual(await texteBloc('Proposition'), propositionAvant);
    await page.screenshot({ path: '/tmp/ecrans-reel-materiel.png', fullPage: true });
    assert.deepEqual(erreurs, []);
    await ouvrir('nomenclature');
    assert.notEqual(await texteBloc('Nomenclature'), nomenclatureAvant);
  });

  test('Simulation: the month of the typical days, and 100 random grid years on request', async () => {
    await page.locator('.entete [data-act="exemple"]').click();
    await ouvrir('simulation');
    assert.match(await texteBloc("Production sur l'année"), /kWh\/an/);
    await page.locator('select[data-act-ch="simMois"]').selectOption('0');
    assert.equal(await page.evaluate(() => TSApp.S.R.sim.m), 0);

    // The example's grid is cut by a calendar: nothing to draw.
    await page.locator('[data-act="monteCarlo"]').click();
    await page.waitForFunction(() => TSApp.S.monteCarlo && !TSApp.S.monteCarlo.enCours);
    assert.match(await texteBloc('Années aléatoires (Monte-Carlo)'), /rien à tirer au sort/);

    await page.evaluate(() => {
      TSApp.S.p.hybride = { ...(TSApp.S.p.hybride || {}), reseau: 'aleatoire' };
      TSApp.recalc(false);
      TSApp.render();
    });
    // The page shows that it works before the engine runs (read in the same task as the click, so that
    // a fast engine cannot replace the text first).
    const pendant = await page.evaluate(() => {
      document.querySelector('[data-act="monteCarlo"]').click();
      return [...document.querySelectorAll('#app .bloc')].find((b) => b.querySelector('h2')?.textContent === 'Années aléatoires (Monte-Carlo)')?.innerText;
    });
    assert.match(pendant, /Tirage de 100 années/);
    await page.waitForFunction(() => TSApp.S.monteCarlo && TSApp.S.monteCarlo.resume);
    const texte = await texteBloc('Années aléatoires (Monte-Carlo)');
    assert.match(texte, /Sur 100 années/);
    assert.match(texte, /Énergie non fournie/);
    console.log(`Monte-Carlo de 100 ans dans la page : ${await page.evaluate(() => TSApp.S.monteCarlo.ms)} ms`);
    assert.deepEqual(erreurs, []);
  });

  test('each result tab draws the example results without a page error', async () => {
    const { R } = JSON.parse(fs.readFileSync(EXEMPLE, 'utf8'));
    for (const id of ONGLETS) {
      await page.evaluate(([r, onglet]) => {
        TSApp.S.R = r;
        TSApp.S.tab = onglet;
        TSApp.render();
      }, [R, id]);
      await page.locator(`main[data-onglet="${id}"] .bloc`).first().waitFor();
      await page.screenshot({ path: `/tmp/ecrans-${id}.png`, fullPage: true });
    }
    await page.evaluate(() => {
      TSApp.S.tab = 'simulation';
      TSApp.render();
    });
    assert.equal(await page.locator('main svg').count() >= 3, true, 'production, state of charge and typical day charts');
    await page.evaluate(() => {
      TSApp.S.tab = 'cablage';
      TSApp.render();
    });
    assert.equal(await page.locator('#schema-unifilaire').count(), 1);
    assert.deepEqual(erreurs, []);
  });
});
