'use strict';
/**
 * End to end: the sun, irradiance and module models through the page's wrappers (TSSoleil, TSCalc,
 * TSProd, TSModule) and core.wasm, in headless chromium with the bundled page opened as a plain file.
 * The page must give what the native CLI gives (to 1e-9 relative: the two builds' mathematical libraries
 * may differ in the last bit of a sine or an exponential), and its wrappers must name entries that exist
 * with the same number of arguments. Prints the cost per call seen from the page (no time limit).
 */
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { raisonDeSauter, appelCli, ecarts, ouvrirPageConstruite } = require('./outils/coeur');

const sauter = raisonDeSauter();

// The page must match the CLI to 1e-9 relative.
const TOLERANCE = { relative: 1e-9 };

const PANNEAU = { id: 'essai-550', p: 550, voc: 49.6, isc: 13.93, vmp: 41.8, imp: 13.16, gv: -0.27, gi: 0.048, cel: 144 };
const METEO = { lat: -4.325, ghi: [4.6, 4.8, 4.9, 4.8, 4.5, 4.2, 4.0, 4.3, 4.6, 4.5, 4.4, 4.4], t: Array(12).fill(26) };
const CHAMP = {
  panneaux: [{ id: 'p1', pts: [[0, 1, 0], [1, 1, 0], [1, 1, 1.7], [0, 1, 1.7]], centre: [0.5, 1, 0.85], n: [0, 1, 0], incl: 0, az: 180, pan: PANNEAU }],
  obstacles: [{ forme: 'cone', c: [0.5, -6], r: 2, h: 12 }, { forme: 'sphere', c: [3, 5, 2], r: 1.5, op: 0.75 }],
};

// [module, function, arguments]: each call runs through the page's wrapper and through the CLI.
const APPELS = [
  ['TSSoleil', 'position', [1066419030, 39.742476, -105.1786, 1830.14, 820, 11, 67]],
  ['TSSoleil', 'position', [1700000000, -4.325, 15.322]],
  ['TSProd', 'erbs', [640, 0.82, 1390]],
  ['TSProd', 'perez', [180, 520, 1361, 35, 0.8, 25]],
  ['TSProd', 'iamPhysical', [63]],
  ['TSProd', 'iamDiffus', ['fresnel', 30]],
  ['TSProd', 'masquePassias', [25, 0.45]],
  ['TSProd', 'ombreRangee', [12, 200, 180, 25, 2.3, 5.5]],
  ['TSProd', 'tableOmbre', [CHAMP]],
  ['TSModule', 'parametres', [PANNEAU]],
  ['TSModule', 'point', [PANNEAU, 812, 47]],
  ['TSModule', 'puissanceA', [PANNEAU, 812, 47, 30]],
  ['TSModule', 'parametres', [{ id: 'sans-imp', voc: 49.6, isc: 13.93, vmp: 41.8 }]],
  ['TSCalc', 'journee', [METEO, 6]],
  ['TSCalc', 'etude', [METEO, CHAMP]],
  ['TSCalc', 'ecartRangees', [45, 2, 30]],
];

describe('modèles du soleil, de l\'éclairement et du module dans la page', { skip: sauter }, () => {
  let navigateur;
  let page;

  before(async () => {
    ({ navigateur, page } = await ouvrirPageConstruite());
  });

  after(async () => {
    if (navigateur) await navigateur.close();
  });

  test('the report example gives zenithApp 50.11162° and azimuth 194.34024°', async () => {
    const p = await page.evaluate(() => TSSoleil.position(1066419030, 39.742476, -105.1786, 1830.14, 820, 11, 67));
    assert.ok(Math.abs(p.zenithApp - 50.11162) < 1e-5, `zenithApp ${p.zenithApp}`);
    assert.ok(Math.abs(p.azimut - 194.34024) < 1e-5, `azimut ${p.azimut}`);
  });

  test('the wrappers in the page give what the native CLI gives', async () => {
    for (const [module, fonction, args] of APPELS) {
      const dansLaPage = await page.evaluate(([m, f, a]) => globalThis[m][f](...a), [module, fonction, args]);
      assert.deepEqual(ecarts(dansLaPage, appelCli(`${module}.${fonction}`, args, { erreurPermise: true }), TOLERANCE), [], `${module}.${fonction}`);
    }
  });

  test('each wrapper names an entry of the engine that takes as many arguments', async () => {
    const ecarts = await page.evaluate(() => {
      const entrees = new Map(TSCore.appel('TSCore.fonctions', []).map((f) => [f.nom, f.arguments.length]));
      const fautes = [];
      for (const module of ['TSSoleil', 'TSCalc', 'TSProd', 'TSModule']) {
        for (const [nom, fonction] of Object.entries(globalThis[module])) {
          if (typeof fonction !== 'function') continue;
          const attendus = entrees.get(`${module}.${nom}`);
          if (attendus !== fonction.length) fautes.push(`${module}.${nom} : ${fonction.length} / ${attendus}`);
        }
      }
      return fautes;
    });
    assert.deepEqual(ecarts, []);
  });

  test('cost per call from the page (figures only)', async (t) => {
    const mesures = await page.evaluate((panneau) => {
      const chrono = (n, f) => {
        const debut = performance.now();
        for (let i = 0; i < n; i++) f(i);
        return ((performance.now() - debut) * 1000) / n;
      };
      TSModule.parametres(panneau);
      return {
        position: chrono(4400, (i) => TSSoleil.position(1672531200 + 3600 * i + 1800, -4.325, 15.322)),
        perez: chrono(4400, (i) => TSProd.perez(100 + (i % 300), 500, 1361, 20 + (i % 60), 0.8, 25)),
        point: chrono(4400, (i) => TSModule.point(panneau, 100 + (i % 1000), 45)),
      };
    }, PANNEAU);
    for (const [nom, us] of Object.entries(mesures)) t.diagnostic(`${nom} : ${us.toFixed(1)} µs par appel (JSON compris)`);
  });
});
