'use strict';
/**
 * The engine as the page runs it (core.wasm in headless chromium): the whole recalculation of the example
 * project with its hourly engine computed afresh and taken from the cache, TSMoteur.calculer alone, and
 * on a random grid without and with its 100 Monte-Carlo years. Prints medians over several runs. The
 * recalculation with the engine cached is also timed with the engine's hourly series in the answer (as
 * the page received it before they stayed in the core), alternating with the page's own call so that both
 * see the same load.
 * Usage: TESSARO_BUILD=<build folder> node tools/mesurer-calcul.js
 */
const { ouvrirPageDuProgramme } = require('../tests/outils/navigateur');

const FOIS = 9;

async function principal() {
  const o = await ouvrirPageDuProgramme();
  try {
    await o.page.evaluate(() => TSApp.pret);
    const figures = await o.page.evaluate((fois) => {
      const mediane = (v) => v.sort((a, b) => a - b)[Math.floor(v.length / 2)];
      const mesurer = (f) => {
        const v = [];
        for (let i = 0; i < fois; i++) {
          const t = performance.now();
          f();
          v.push(performance.now() - t);
        }
        return Math.round(mediane(v) * 10) / 10;
      };
      // Both calls in turn, so that a busy machine weighs on both alike.
      const alterner = (fa, fb) => {
        const a = [];
        const b = [];
        for (let i = 0; i < fois; i++) {
          let t = performance.now();
          fa();
          a.push(performance.now() - t);
          t = performance.now();
          fb();
          b.push(performance.now() - t);
        }
        return [a, b].map((v) => Math.round(mediane(v) * 10) / 10);
      };
      const { S } = TSApp;
      const recalculer = (series) => TSCore.appel('TSApp.recalculer', [S.p, { avecEtude: false, mois: -1, date: '', series }]);
      TSApp.recalc(false);
      const [enCacheSansSeries, enCacheAvecSeries] = alterner(() => recalculer(false), () => recalculer(true));
      // The sizing results the engine reads, without a previous engine result (its hourly series would
      // only weigh on the call's JSON).
      const R = { ...S.R, moteur: undefined };
      const aleatoire = { ...S.p, hybride: { ...(S.p.hybride || {}), reseau: 'aleatoire' } };
      return {
        recalculMoteurNeuf: mesurer(() => { TSCore.appel('TSMoteur.vider', []); TSApp.recalc(false); }),
        recalculMoteurEnCache: mesurer(() => TSApp.recalc(false)),
        appelEnCacheSansSeries: enCacheSansSeries,
        appelEnCacheAvecSeries: enCacheAvecSeries,
        moteurSeul: mesurer(() => TSCore.appel('TSMoteur.calculer', [S.p, R, { forcer: true, monteCarlo: false }])),
        reseauAleatoireSansMC: mesurer(() => TSCore.appel('TSMoteur.calculer', [aleatoire, R, { forcer: true, monteCarlo: false }])),
        reseauAleatoireMC100: mesurer(() => TSCore.appel('TSMoteur.calculer', [aleatoire, R, { forcer: true, monteCarlo: true }])),
      };
    }, FOIS);
    for (const [nom, ms] of Object.entries(figures)) console.log(`${nom.padEnd(24)} ${ms} ms (médiane de ${FOIS})`);
  } finally {
    await o.fermer();
  }
}

principal().catch((e) => {
  console.error(e);
  process.exit(1);
});
