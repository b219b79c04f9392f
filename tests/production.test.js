'use strict';
/**
 * End to end: one year of the production chain of a 10 kWp system (22 × 450 W in two strings, one 12 kW
 * inverter) through the page's TSProd wrappers and core.wasm in headless chromium, with the bundled page
 * opened as a plain file. The page must give what the native CLI gives, hour by hour; the losses must
 * close; the test prints the cost of the call seen from the page (no time limit).
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { raisonDeSauter, appelCli, ecarts, ouvrirPageConstruite } = require('./outils/coeur');

const sauter = raisonDeSauter();

// The hourly arrays are 32-bit floats, and the two builds' mathematical libraries may differ in the last
// bit of a sine, which can move a float by one unit: 1e-7 relative, at most 20 differences listed.
const TOLERANCE = { relative: 1e-7, absolue: 1e-12, max: 20 };

const PROJET = {
  systeme: 'reseau',
  site: { lat: -4.325, lon: 15.322 },
  meteo: {
    ghi: [4.6, 4.8, 4.9, 4.8, 4.6, 4.3, 4.0, 4.2, 4.4, 4.5, 4.5, 4.4],
    t: [26, 26.5, 26.5, 26.5, 26, 24, 23, 24, 25.5, 26, 26, 26],
  },
  materiel: { panneau: 'nv-f443', onduleur: 'hu-12ktl-m2' },
  champ: { pose: 'surimpose', incl: 15 },
};
const R = { chaines: { ns: 11, nPan: 22 } };

describe('production horaire d\'un système de 10 kWc dans la page', { skip: sauter }, () => {
  let navigateur;
  let page;

  before(async () => {
    ({ navigateur, page } = await ouvrirPageConstruite());
  });

  after(async () => {
    if (navigateur) await navigateur.close();
  });

  test('the page gives the native CLI\'s year, hour by hour', async () => {
    const sys = appelCli('TSProd.systeme', [PROJET, R]);
    const serie = appelCli('TSMeteo8760.serie', [PROJET, null]);
    const natif = appelCli('TSProd.simuler', [PROJET, sys, { serie }]);
    const dansLaPage = await page.evaluate(([P, r]) => {
      const s = TSProd.systeme(P, r);
      return { sys: s, prod: TSProd.simuler(P, s, { serie: TSCore.appel('TSMeteo8760.serie', [P, null]) }) };
    }, [PROJET, R]);
    assert.deepEqual(ecarts(dansLaPage.sys, sys, TOLERANCE), []);
    assert.equal(natif.horaire.pac.length, 8760);
    assert.deepEqual(ecarts(dansLaPage.prod, natif, TOLERANCE), []);

    const x = natif.pertes;
    const dc = x.eNom - x.irr - x.temp - x.qual - x.lid - x.mism - x.ohmDC;
    assert.ok(Math.abs(dc - x.earray) < 1e-9 * x.eNom, `EArray ${x.earray} ≠ ${dc}`);
    const ac = x.earray - x.fenetre - x.seuil - x.effic - x.surch - x.nuit - x.ohmAC - x.transfo - x.dispo;
    assert.ok(Math.abs(ac - natif.eGrid) < 1e-9 * x.earray, `E_Grid ${natif.eGrid} ≠ ${ac}`);
  });

  test('cost of one year from the page (figures only)', async (t) => {
    const mesure = await page.evaluate(([P, r]) => {
      const sys = TSProd.systeme(P, r);
      const serie = TSCore.appel('TSMeteo8760.serie', [P, null]);
      TSProd.simuler(P, sys, { serie }); // the module fit and the diffuse modifiers are kept after the first call
      const n = 10;
      const debut = performance.now();
      let eGrid = 0;
      for (let i = 0; i < n; i++) eGrid = TSProd.simuler(P, sys, { serie }).eGrid;
      return { ms: (performance.now() - debut) / n, eGrid };
    }, [PROJET, R]);
    t.diagnostic(`TSProd.simuler, 10 kWc, une année : ${mesure.ms.toFixed(1)} ms par appel dans chromium (JSON compris), E_Grid ${mesure.eGrid.toFixed(0)} kWh`);
  });
});
